;; Predefined hatch patterns for metric drawings (millimetres).
;; Each pattern: *NAME, description, then one line per line family:
;; angle, base x, base y, offset along, offset across [, dash, gap, ...]

*SOLID, Solid fill
45, 0,0, 0,3.175
*ANSI31, Iron, brick and stone masonry
45, 0,0, 0,3.175
*ANSI32, Steel
45, 0,0, 0,9.525
45, 4.490128053,0, 0,9.525
*ANSI33, Bronze, brass and copper
45, 0,0, 0,6.35
45, 4.490128053,0, 0,6.35, 3.175,-1.5875
*ANSI34, Plastic and rubber
45, 0,0, 0,19.05
45, 4.490128053,0, 0,19.05
45, 8.980256106,0, 0,19.05
45, 13.47038416,0, 0,19.05
*ANSI35, Fire brick and refractory
45, 0,0, 0,6.35
45, 4.490128053,0, 0,6.35, 7.9375,-1.5875,0,-1.5875
*ANSI36, Marble, slate and glass
45, 0,0, 5.55625,3.175, 7.9375,-1.5875,0,-1.5875
*ANSI37, Lead, zinc and magnesium
45, 0,0, 0,3.175
135, 0,0, 0,3.175
*ANSI38, Aluminium
45, 0,0, 0,3.175
135, 0,0, 6.35,3.175, 7.9375,-4.7625
*LINE, Parallel horizontal lines
0, 0,0, 0,3.175
*NET, Horizontal and vertical grid
0, 0,0, 0,3.175
90, 0,0, 0,3.175
*NET3, Network of lines at 0, 60 and 120 degrees
0, 0,0, 0,3.175
60, 0,0, 0,3.175
120, 0,0, 0,3.175
*DASH, Dashed lines
0, 0,0, 3.175,3.175, 3.175,-3.175
*DOTS, A series of dots
0, 0,0, 0.79375,1.5875, 0,-1.5875
*SQUARE, Small squares
0, 0,0, 0,3.175, 3.175,-3.175
90, 0,0, 0,3.175, 3.175,-3.175
*BRICK, Brick or masonry courses
0, 0,0, 0,6.35
90, 0,0, 0,12.7, 6.35,-6.35
90, 6.35,0, 0,12.7, -6.35,6.35
*ANGLE, Angle steel
0, 0,0, 0,6.985, 5.08,-1.905
90, 0,0, 0,6.985, 5.08,-1.905
*ZIGZAG, Staircase effect
0, 0,0, 3.175,3.175, 3.175,-3.175
90, 3.175,0, -3.175,3.175, 3.175,-3.175
*EARTH, Earth or ground
0, 0,0, 6.35,6.35, 6.35,-6.35
0, 0,2.38125, 6.35,6.35, 6.35,-6.35
90, 0.79375,5.55625, 6.35,6.35, 6.35,-6.35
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
