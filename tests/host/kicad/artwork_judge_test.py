#!/usr/bin/python3
"""The artwork judge's own pieces on small files written here: Layout's job
file, drill tape, drill report and placement list read as Layout writes them;
Gerbers in inches and in millimetres drawn by gerbv into one frame at 1 mil
per pixel; a plane file's negative turned into the copper it leaves; the
measure of two pictures. Exits 77 when gerbv, numpy or PIL is missing.

usage: artwork_judge_test.py WORK_DIR
"""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artwork_judge as judge  # noqa: E402

WORK = None

JOB = """{Layers
\t{Layer  1
\t\t{File        B.TOP}
\t\t{Type        Top}
\t}
\t{Layer  2
\t\t{File        B.GND}
\t\t{Type        Plane}
\t}
\t{Layer  3
\t\t{File        B.IN1}
\t\t{Type        Inner}
\t}
\t{Layer  4
\t\t{File        B.BOT}
\t\t{Type        Bottom}
\t}
\t{Layer  5
\t\t{File        B.SMT}
\t\t{Type        Other}
\t}
\t{Layer  6
\t\t{File        B.DRD}
\t\t{Type        Other}
\t}
}
"""

# Layout's header: inches, 2.4 digits, leading zeros left out.
LAYOUT_HEAD = "%MOIN*%\n%IPPOS*%\nG74*%FSLAN2X34Y34*%\n"
# KiCad's: millimetres, 4.6 digits.
KICAD_HEAD = "%FSLAX46Y46*%\n%MOMM*%\nG01*\n"


def write(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    return path


def inch(v):
    return f"{round(v * 10000)}"


class LayoutFiles(unittest.TestCase):
    def test_job_file_pairs_copper_by_order_and_the_rest_by_extension(self):
        job = judge.read_job(write("B.GTD", JOB))
        self.assertEqual([t for _, t in job], ["Top", "Plane", "Inner", "Bottom", "Other", "Other"])
        four = judge.layer_pairs(job, ["F_Cu", "In1_Cu", "In2_Cu", "B_Cu"])
        self.assertEqual(four, [("F_Cu", "B.TOP", False), ("In1_Cu", "B.GND", True), ("In2_Cu", "B.IN1", False),
                                ("B_Cu", "B.BOT", False), ("F_Mask", "B.SMT", False)])
        # A board of ours with fewer inner layers: Layout's extra ones have no
        # counterpart (compared with nothing).
        two = judge.layer_pairs(job, ["F_Cu", "B_Cu"])
        self.assertEqual([k for k, _, _ in two], ["F_Cu", None, None, "B_Cu", "F_Mask"])

    def test_drill_tape_in_inches_with_leading_zeros(self):
        path = write("t.tap", "%\nT1C0.0079F200S100\nX-045400Y017400\nX000550Y-008750\n"
                              "T3C0.1063F200S100\nX-000350Y015000\nX000000Y000000\nM30\n")
        want = [(-4540.0, 1740.0, 7.9), (55.0, -875.0, 7.9), (-35.0, 1500.0, 106.3), (0.0, 0.0, 106.3)]
        got = judge.read_tape(path)
        self.assertEqual(len(got), len(want))
        for g, w in zip(got, want):
            for a, b in zip(g, w):
                self.assertAlmostEqual(a, b, places=6)

    def test_drill_report_counts_by_size_in_tenths_of_a_mil(self):
        path = write("r.DTS", "TOOL     SIZE     QUANTITY FEED     SPEED    \n"
                              "---------------------------------------------\n"
                              "T1       79       293      200      100    \n"
                              "T5       512      2        200      100    \n")
        self.assertEqual(dict(judge.read_drill_report(path)), {7.9: 293, 51.2: 2})

    def test_placement_list_rows(self):
        path = write("COMPS.TXT", " REF DES    VALUE            PACKAGE          FOOTPRINT"
                                  "                      X LOC      Y LOC      ROTATION\n"
                                  "------------------------------------------------\n"
                                  "C1         1u               C0603            SMD0603"
                                  "                         -73.66 mm  17.78 mm  270     \n"
                                  "U14        MCP4661-503E/ST  MCP4661-503E/ST  SOG.65M/14/WG6.4/L5.00"
                                  "          -59.06 mm  34.29 mm  0       \n")
        self.assertEqual(judge.read_placement(path), {"C1": (-73.66, 17.78, 270.0), "U14": (-59.06, 34.29, 0.0)})


def square_layout(x, y, side):
    """A square flashed at (x, y) mils, in Layout's inches."""
    return (LAYOUT_HEAD + f"%ADD10R,{side / 1000:.4f}X{side / 1000:.4f}*%\n"
            f"G54D10*\nX{inch(x / 1000)}Y{inch(y / 1000)}D03*\nM02*\n")


def square_kicad(x, y, side):
    """The same square as KiCad writes it, in millimetres."""
    return (KICAD_HEAD + f"%ADD10R,{side * 0.0254:.4f}X{side * 0.0254:.4f}*%\n"
            f"D10*\nX{round(x * 25400)}Y{round(y * 25400)}D03*\nM02*\n")


class Pictures(unittest.TestCase):
    BOX = (-500, -300, 1500, 1000)  # mils: x0, y0, width, height

    def draw(self, name, text):
        return judge.load(judge.render(write(name, text), os.path.join(WORK, name + ".png"), self.BOX))

    def test_one_mil_per_pixel_in_one_frame_whatever_the_unit(self):
        layout = self.draw("a.gbr", square_layout(-100, 200, 100))
        ours = self.draw("b.gbr", square_kicad(-100, 200, 100))
        self.assertEqual(layout.shape, (1000, 1500))
        self.assertAlmostEqual(layout.sum(), 100 * 100, delta=250)
        # The square's place: column x - x0, row from the top.
        rows, cols = layout.nonzero()
        self.assertAlmostEqual(cols.mean(), -100 - self.BOX[0], delta=1)
        self.assertAlmostEqual(rows.mean(), self.BOX[1] + self.BOX[3] - 200, delta=1)
        _, _, (differ, _, _, _) = judge.compare(layout, ours)
        self.assertLess(differ, 3.0)

    def test_a_shift_of_ten_mils_is_measured(self):
        layout = self.draw("c.gbr", square_layout(0, 0, 100))
        ours = self.draw("d.gbr", square_kicad(10, 0, 100))
        _, _, (differ, missing, extra, thin) = judge.compare(layout, ours)
        # 2 x 10 x 100 of 110 x 100.
        self.assertAlmostEqual(differ, 100 * 2000 / 11000, delta=1.5)
        self.assertAlmostEqual(missing, extra, delta=1.0)
        self.assertAlmostEqual(thin, 0.0, delta=0.5)  # strips 10 mil wide are not thin

    def test_a_plane_negative_leaves_the_board_inside_its_border_less_what_is_drawn(self):
        # Border: a 10 mil line round a 1000 x 600 mil rectangle; one 100 mil
        # clearance circle drawn inside.
        pts = [(-300, -200), (700, -200), (700, 400), (-300, 400), (-300, -200)]
        text = LAYOUT_HEAD + "%ADD10C,0.0100*%\n%ADD11C,0.1000*%\nG54D10*\n"
        text += f"X{inch(pts[0][0] / 1000)}Y{inch(pts[0][1] / 1000)}D02*\n"
        text += "".join(f"X{inch(x / 1000)}Y{inch(y / 1000)}D01*\n" for x, y in pts[1:])
        text += "G54D11*\nX0Y0D03*\nM02*\n"
        drawn = self.draw("e.gbr", text)
        copper, _, _ = judge.compare(drawn, drawn, plane=True)
        want = 990 * 590 - math.pi * 50 ** 2
        self.assertAlmostEqual(copper.sum() / want, 1.0, delta=0.01)
        # Outside the border is no copper; inside the circle neither.
        self.assertFalse(copper[0, 0])
        self.assertFalse(copper[self.BOX[1] + self.BOX[3], -self.BOX[0]])
        self.assertTrue(copper[self.BOX[1] + self.BOX[3] - 300, 200 - self.BOX[0]])

    def test_holes_leave_no_copper_on_either_side(self):
        layout = self.draw("f.gbr", square_layout(0, 0, 300))
        ours = self.draw("g.gbr", square_kicad(0, 0, 300))
        drilled = judge.holes_picture([(60, 50, 100)], self.BOX)
        self.assertAlmostEqual(drilled.sum(), math.pi * 50 ** 2, delta=200)
        a, b, _ = judge.compare(layout, ours, drilled=drilled)
        self.assertFalse((a & drilled).any() or (b & drilled).any())
        self.assertAlmostEqual(a.sum(), 300 * 300 - math.pi * 50 ** 2, delta=400)
        # The hole sits where the Gerbers put (60, 50), not mirrored.
        col, top = 60 - self.BOX[0], self.BOX[1] + self.BOX[3]
        self.assertFalse(a[top - 50, col])
        self.assertTrue(a[top + 50, col])


class Measure(unittest.TestCase):
    def test_thin_strips_are_told_from_areas(self):
        a = judge.np.zeros((200, 200), dtype=bool)
        b = a.copy()
        a[50:150, 50:150] = True
        b[50:150, 50:152] = True      # an edge 2 mil off
        b[10:40, 10:40] = True        # a block that Layout has not
        _, _, (differ, missing, extra, thin) = judge.compare(a, b)
        union = 100 * 102 + 900
        self.assertAlmostEqual(differ, 100 * (200 + 900) / union, places=6)
        self.assertEqual(missing, 0.0)
        self.assertAlmostEqual(thin, 100 * 200 / union, places=6)

    def test_outside_fill_goes_round_corners_but_not_through_a_closed_line(self):
        drawn = judge.np.zeros((60, 60), dtype=bool)
        drawn[10, 10:50] = drawn[49, 10:50] = True
        drawn[10:50, 10] = drawn[10:50, 49] = True
        drawn[20:40, 30] = True  # a wall inside: a U-shaped way round it
        out = judge.outside(drawn)
        self.assertTrue(out[0, 0] and out[59, 59] and out[30, 5])
        self.assertFalse(out[30, 20] or out[30, 40] or out[11, 11])
        # A gap in the border lets the fill in.
        drawn[10, 25] = False
        self.assertTrue(judge.outside(drawn)[30, 40])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    why = judge.missing_tools(need_kicad=False)
    if why:
        print(f"SKIP: {why}")
        sys.exit(77)
    WORK = sys.argv.pop(1)
    os.makedirs(WORK, exist_ok=True)
    unittest.main(verbosity=1)
