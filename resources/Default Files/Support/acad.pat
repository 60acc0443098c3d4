;; Predefined hatch patterns for imperial drawings (inches).
;; Each pattern: *NAME, description, then one line per line family:
;; angle, base x, base y, offset along, offset across [, dash, gap, ...]

*SOLID, Solid fill
45, 0,0, 0,0.125
*ANSI31, Iron, brick and stone masonry
45, 0,0, 0,0.125
*ANSI32, Steel
45, 0,0, 0,0.375
45, 0.176776695,0, 0,0.375
*ANSI33, Bronze, brass and copper
45, 0,0, 0,0.25
45, 0.176776695,0, 0,0.25, 0.125,-0.0625
*ANSI34, Plastic and rubber
45, 0,0, 0,0.75
45, 0.176776695,0, 0,0.75
45, 0.35355339,0, 0,0.75
45, 0.530330085,0, 0,0.75
*ANSI35, Fire brick and refractory
45, 0,0, 0,0.25
45, 0.176776695,0, 0,0.25, 0.3125,-0.0625,0,-0.0625
*ANSI36, Marble, slate and glass
45, 0,0, 0.21875,0.125, 0.3125,-0.0625,0,-0.0625
*ANSI37, Lead, zinc and magnesium
45, 0,0, 0,0.125
135, 0,0, 0,0.125
*ANSI38, Aluminium
45, 0,0, 0,0.125
135, 0,0, 0.25,0.125, 0.3125,-0.1875
*LINE, Parallel horizontal lines
0, 0,0, 0,0.125
*NET, Horizontal and vertical grid
0, 0,0, 0,0.125
90, 0,0, 0,0.125
*NET3, Network of lines at 0, 60 and 120 degrees
0, 0,0, 0,0.125
60, 0,0, 0,0.125
120, 0,0, 0,0.125
*DASH, Dashed lines
0, 0,0, 0.125,0.125, 0.125,-0.125
*DOTS, A series of dots
0, 0,0, 0.03125,0.0625, 0,-0.0625
*SQUARE, Small squares
0, 0,0, 0,0.125, 0.125,-0.125
90, 0,0, 0,0.125, 0.125,-0.125
*BRICK, Brick or masonry courses
0, 0,0, 0,0.25
90, 0,0, 0,0.5, 0.25,-0.25
90, 0.25,0, 0,0.5, -0.25,0.25
*ANGLE, Angle steel
0, 0,0, 0,0.275, 0.2,-0.075
90, 0,0, 0,0.275, 0.2,-0.075
*ZIGZAG, Staircase effect
0, 0,0, 0.125,0.125, 0.125,-0.125
90, 0.125,0, -0.125,0.125, 0.125,-0.125
*EARTH, Earth or ground
0, 0,0, 0.25,0.25, 0.25,-0.25
0, 0,0.09375, 0.25,0.25, 0.25,-0.25
90, 0.03125,0.21875, 0.25,0.25, 0.25,-0.25
*ACAD_ISO02W100, ISO dashed line
0, 0,0, 0,5, 12, -3
*ACAD_ISO03W100, ISO dashed space line
0, 0,0, 0,5, 12, -18
*ACAD_ISO04W100, ISO long-dashed dotted line
0, 0,0, 0,5, 24, -3, 0.5, -3
*ACAD_ISO05W100, ISO long-dashed double-dotted line
0, 0,0, 0,5, 24, -3, 0.5, -3, 0.5, -3
*ACAD_ISO06W100, ISO long-dashed triple-dotted line
0, 0,0, 0,5, 24, -3, 0.5, -3, 0.5, -6.5
*ACAD_ISO07W100, ISO dotted line
0, 0,0, 0,5, 0.5, -3
*ACAD_ISO08W100, ISO long-dashed short-dashed line
0, 0,0, 0,5, 24, -3, 6, -3
*ACAD_ISO09W100, ISO long-dashed double-short-dashed line
0, 0,0, 0,5, 24, -3, 6, -3, 6, -3
*ACAD_ISO10W100, ISO dashed dotted line
0, 0,0, 0,5, 12, -3, 0.5, -3
*ACAD_ISO11W100, ISO double-dashed dotted line
0, 0,0, 0,5, 12, -3, 12, -3, 0.5, -3
*ACAD_ISO12W100, ISO dashed double-dotted line
0, 0,0, 0,5, 12, -3, 0.5, -3, 0.5, -3
*ACAD_ISO13W100, ISO double-dashed double-dotted line
0, 0,0, 0,5, 12, -3, 12, -3, 0.5, -6.5
*ACAD_ISO14W100, ISO dashed triple-dotted line
0, 0,0, 0,5, 12, -3, 0.5, -3, 0.5, -6.5
*ACAD_ISO15W100, ISO double-dashed triple-dotted line
0, 0,0, 0,5, 12, -3, 12, -3, 0.5, -10
