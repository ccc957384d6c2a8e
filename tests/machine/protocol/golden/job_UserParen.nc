(Custom GCode device profile, user origin)
(Bounds: X5 Y2 to X30 Y15)
(Project Units: Metric)
(Safe Retract = 20)
(Stock Thickness: 10)
(Z Zero: Top)
(Workpiece origin is at the Bottom Left)
G00 G17 G40
G21(Restore metric mode)
G54

G90(Restore absolute mode)
G0 X100Y50
G91(Restore relative mode)
(Outline @ 600 mm/m, 12000 RPMs)
M3 S12000
G0 X0Y0Z-15
G1 Z-6F300
G1 X10F600
G1 Y10
G1 X-10
G1 Y-10
G0 Z6
(Groove @ 480 mm/m, 0 RPMs)
G0 X15Y-3Z0
G1 Z-5.5F240
G1 X10Y6F480
G0 Z5.5
M5
G90(Restore absolute mode)
(return to user-defined finish pos)
G0 X1Y2
M2
