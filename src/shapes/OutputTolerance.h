#pragma once

// The preferences' "OutputTolerance" default (mm): how closely the points that
// stand for a Bézier in bounds, areas and rectangle hit tests follow it.
inline constexpr float DefaultOutputToleranceMm = 0.05f;

// The flattening tolerance of path geometry (mm). One function, so the value
// comes from the preferences ("OutputTolerance", the default without them); never below the
// flattening floor, so a zero or NaN setting cannot make curves split without end.
float OutputToleranceMm();
