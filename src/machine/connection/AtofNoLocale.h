#pragma once

// The decimal number at the start of text (after leading ASCII white space)
// as a double, read without the locale: '.' is always the decimal point.
// Reads at most 18 significant digits, then an optional exponent; text after
// the number is not examined and no error is reported: text with no digits
// gives +0.0. The project reader calls it on long coordinate lists.
double atof_no_locale(const char *text);
