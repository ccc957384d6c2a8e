#pragma once

// Copies the selected device's vendor splash pictures (base64 PNG text in its
// "VendorInfo" setting) into the settings folder as "splash_light.png" and
// "splash_dark.png", so start-up can show them before any device is read.
namespace Core_VendorSplash {

// A file is rewritten only when the device's picture is a valid PNG that
// differs from it; a missing or broken picture leaves the file as it was.
void Update();

} // namespace Core_VendorSplash
