#!/usr/bin/env python3
"""Writes the door's screen and text files: data/TBLOGO.ANS, TBBOARD.ANS, TBBONUS.ANS,
TAMBHIGH.ANS, TAMBLE1.DOC and TAMBLE2.DOC.

The screens are drawn on an 80 x 24 grid of CP437 cells and written as ANSI: every row is
placed with a cursor move, so no file holds a line feed and none scrolls or reaches the page
prompt of the door's file display. Each screen file ends with a reset, control-Z and a SAUCE
record (the trailer ANSI editors and viewers read; the door never shows it).

With --preview DIR it writes nothing to the data directory; it copies each screen file found
there to DIR, and writes it again with what the game paints over it (sample values at the
game's own positions), for tools/art-preview.sh to render.

Usage: tools/make-art.py [--data DIR] [--preview DIR]
"""

import argparse
import os
import sys

COLUMNS, ROWS = 80, 24
ESC = "\x1b"
CONTROL_Z = "\x1a"

# PC colour numbers.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = range(8, 16)

# PC colour (0-7) to ANSI colour number.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# CP437 glyphs, as byte values.
FULL, LOWER_HALF, UPPER_HALF = 0xDB, 0xDC, 0xDF
LIGHT_SHADE, MEDIUM_SHADE = 0xB0, 0xB1

# Box drawing: (up, down, left, right) -> glyph, for single and double lines.
SINGLE = {
    (0, 0, 1, 1): 0xC4, (1, 1, 0, 0): 0xB3, (0, 1, 0, 1): 0xDA, (0, 1, 1, 0): 0xBF,
    (1, 0, 0, 1): 0xC0, (1, 0, 1, 0): 0xD9, (1, 1, 0, 1): 0xC3, (1, 1, 1, 0): 0xB4,
    (0, 1, 1, 1): 0xC2, (1, 0, 1, 1): 0xC1, (1, 1, 1, 1): 0xC5,
    (0, 0, 1, 0): 0xC4, (0, 0, 0, 1): 0xC4, (1, 0, 0, 0): 0xB3, (0, 1, 0, 0): 0xB3,
}
DOUBLE = {
    (0, 0, 1, 1): 0xCD, (1, 1, 0, 0): 0xBA, (0, 1, 0, 1): 0xC9, (0, 1, 1, 0): 0xBB,
    (1, 0, 0, 1): 0xC8, (1, 0, 1, 0): 0xBC, (1, 1, 0, 1): 0xCC, (1, 1, 1, 0): 0xB9,
    (0, 1, 1, 1): 0xCB, (1, 0, 1, 1): 0xCA, (1, 1, 1, 1): 0xCE,
    (0, 0, 1, 0): 0xCD, (0, 0, 0, 1): 0xCD, (1, 0, 0, 0): 0xBA, (0, 1, 0, 0): 0xBA,
}


class Canvas:
    """An 80 x 24 screen of cells (glyph, foreground, background); positions are (column, row)
    counted from (1, 1)."""

    def __init__(self):
        self.cells = [[(32, GREY, BLACK) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.lines = {}  # (column, row) -> [style, up, down, left, right, fore, back]

    def put(self, column, row, glyph, fore, back=BLACK):
        if not (1 <= column <= COLUMNS and 1 <= row <= ROWS):
            raise ValueError(f"({column}, {row}) is off the screen")
        if isinstance(glyph, str):
            glyph = ord(glyph)  # strings here hold CP437 codes, "\xNN" for the glyphs
        self.cells[row - 1][column - 1] = (glyph, fore, back)

    def text(self, column, row, text, fore, back=BLACK):
        for i, ch in enumerate(text):
            self.put(column + i, row, ch, fore, back)

    def centre(self, row, text, fore, back=BLACK, left=1, right=COLUMNS):
        width = right - left + 1
        self.text(left + (width - len(text)) // 2, row, text, fore, back)

    def key_text(self, column, row, text, fore, key_fore, back=BLACK):
        """Text whose key letters, written in brackets, stand out."""
        self.text(column, row, text, fore, back)
        for i, ch in enumerate(text):
            if 0 < i < len(text) - 1 and text[i - 1] == "[" and text[i + 1] == "]":
                self.put(column + i, row, ch, key_fore, back)

    def fill(self, column, row, width, height, glyph, fore, back=BLACK):
        for y in range(row, row + height):
            for x in range(column, column + width):
                self.put(x, y, glyph, fore, back)

    def _line_cell(self, column, row, style, fore, back):
        cell = self.lines.setdefault((column, row), [style, 0, 0, 0, 0, fore, back])
        cell[0], cell[5], cell[6] = style, fore, back
        return cell

    def hline(self, column, row, length, fore, back=BLACK, style=SINGLE):
        for x in range(column, column + length):
            cell = self._line_cell(x, row, style, fore, back)
            if x > column:
                cell[3] = 1
            if x < column + length - 1:
                cell[4] = 1

    def vline(self, column, row, length, fore, back=BLACK, style=SINGLE):
        for y in range(row, row + length):
            cell = self._line_cell(column, y, style, fore, back)
            if y > row:
                cell[1] = 1
            if y < row + length - 1:
                cell[2] = 1

    def box(self, column, row, width, height, fore, back=BLACK, style=SINGLE, inside=None):
        if inside is not None:
            self.fill(column + 1, row + 1, width - 2, height - 2, 32, GREY, inside)
        self.hline(column, row, width, fore, back, style)
        self.hline(column, row + height - 1, width, fore, back, style)
        self.vline(column, row, height, fore, back, style)
        self.vline(column + width - 1, row, height, fore, back, style)

    def draw_lines(self):
        """Turns the line map into junction glyphs; text drawn afterwards may cross it."""
        for (x, y), (style, up, down, left, right, fore, back) in self.lines.items():
            self.put(x, y, style[(up, down, left, right)], fore, back)
        self.lines = {}

    def ansi(self):
        """The screen as ANSI-BBS text: a cursor move to each row's first used cell, colours as
        full SGR sequences, long blank runs skipped with a cursor move. No line feeds."""
        out = []
        pen = None
        for y in range(1, ROWS + 1):
            row = self.cells[y - 1]
            used = [x for x in range(COLUMNS) if row[x] != (32, GREY, BLACK)]
            if not used:
                continue
            if y == ROWS and COLUMNS - 1 in used:
                raise ValueError("the last cell would scroll a 24-row terminal")
            x, last = used[0], used[-1]
            out.append(f"{ESC}[{y};{x + 1}H")
            while x <= last:
                glyph, fore, back = row[x]
                blank_run = 0
                while x + blank_run <= last and row[x + blank_run][0] == 32 and \
                        row[x + blank_run][2] == BLACK:
                    blank_run += 1
                if blank_run >= 4:
                    out.append(f"{ESC}[{blank_run}C")
                    x += blank_run
                    continue
                if glyph == 32:
                    fore = pen[0] if pen is not None else fore
                if pen != (fore, back):
                    bold = "1;" if fore >= 8 else ""
                    out.append(f"{ESC}[0;{bold}{30 + PC_TO_ANSI[fore % 8]};{40 + PC_TO_ANSI[back]}m")
                    pen = (fore, back)
                out.append(chr(glyph))
                x += 1
        return "".join(out)


def sauce(title, size):
    """A SAUCE record: an ANSI file (type 1/1) of 80 columns by 24 rows."""
    def field(text, width):
        return text.encode("cp437")[:width].ljust(width, b" ")

    record = b"SAUCE00" + field(title, 35) + field("Tamble", 20) + field("", 20)
    record += b"20261220" + size.to_bytes(4, "little") + bytes([1, 1])
    record += (80).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4)
    record += bytes([0, 0]) + bytes(22)
    assert len(record) == 128
    return record


def screen_file(canvas, title, park_row):
    """The bytes of a screen file: the picture, colours reset, the cursor parked, control-Z."""
    canvas.draw_lines()
    body = (canvas.ansi() + f"{ESC}[0m{ESC}[{park_row};1H").encode("latin-1")
    return body + CONTROL_Z.encode() + sauce(title, len(body))


# ---------------------------------------------------------------------------------------------
# Lettering: a pixel font drawn with half blocks, two pixel rows to a text row.

FONT = {
    "T": ["########", "########", "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ",
          "   ##   "],
    "A": ["  ####  ", " ###### ", "##    ##", "##    ##", "########", "##    ##", "##    ##",
          "##    ##"],
    "M": ["##    ##", "###  ###", "########", "## ## ##", "##    ##", "##    ##", "##    ##",
          "##    ##"],
    "B": ["####### ", "##    ##", "##    ##", "####### ", "##    ##", "##    ##", "##    ##",
          "####### "],
    "L": ["##      ", "##      ", "##      ", "##      ", "##      ", "##      ", "##      ",
          "########"],
    "O": [" ###### ", "##    ##", "##    ##", "##    ##", "##    ##", "##    ##", "##    ##",
          " ###### "],
    "N": ["##    ##", "###   ##", "####  ##", "## ## ##", "##  ####", "##   ###", "##    ##",
          "##    ##"],
    "U": ["##    ##", "##    ##", "##    ##", "##    ##", "##    ##", "##    ##", "##    ##",
          " ###### "],
    "S": [" ###### ", "##    ##", "##      ", " ###### ", "      ##", "      ##", "##    ##",
          " ###### "],
    "E": ["########", "##      ", "##      ", "######  ", "##      ", "##      ", "##      ",
          "########"],
}


def half_block_cell(top, bottom):
    """Glyph, foreground and background for a cell whose upper and lower halves have the
    colours `top` and `bottom` (None = black). A background can only be 0-7."""
    top = BLACK if top is None else top
    bottom = BLACK if bottom is None else bottom
    if top == bottom:
        return (FULL, top, BLACK) if top != BLACK else (32, GREY, BLACK)
    if bottom < 8:
        return UPPER_HALF, top, bottom
    if top < 8:
        return LOWER_HALF, bottom, top
    return FULL, top, BLACK  # two bright colours cannot share a cell; the upper one wins


def word_width(word, gap=2):
    return sum(len(FONT[ch][0]) for ch in word) + gap * (len(word) - 1) + 1


def lettering(canvas, column, row, word, colours, shadow, gap=2):
    """Draws `word` in the pixel font with its top-left at (column, row); `colours` gives the
    colour of each text row, `shadow` a colour one pixel right and down."""
    width = word_width(word, gap)
    height = len(FONT[word[0]]) + 1
    pixels = [[None] * width for _ in range(height + height % 2)]
    x = 0
    for ch in word:
        glyph = FONT[ch]
        for py, line in enumerate(glyph):
            for px, mark in enumerate(line):
                if mark == "#":
                    if pixels[py + 1][x + px + 1] is None:
                        pixels[py + 1][x + px + 1] = "shadow"
                    pixels[py][x + px] = "ink"
        x += len(glyph[0]) + gap
    for ty in range(len(pixels) // 2):
        for tx in range(width):
            def colour(p):
                return None if p is None else (colours[ty] if p == "ink" else shadow)
            glyph, fore, back = half_block_cell(colour(pixels[2 * ty][tx]),
                                                colour(pixels[2 * ty + 1][tx]))
            if glyph != 32:
                canvas.put(column + tx, row + ty, glyph, fore, back)
    return width


def card(canvas, column, row, face, width=5, height=3, face_colour=BLACK):
    """A card as the game paints them: a light grey block with its face in two corners."""
    canvas.fill(column, row, width, height, FULL, GREY)
    canvas.text(column, row, face, face_colour, GREY)
    canvas.text(column + width - len(face), row + height - 1, face, face_colour, GREY)


def card_place(canvas, column, row):
    """An empty card place: a faint pattern where the game deals a 5 x 3 card."""
    canvas.fill(column, row, 5, 3, LIGHT_SHADE, BLUE)


# ---------------------------------------------------------------------------------------------
# The screens.

def logo():
    c = Canvas()
    c.box(1, 1, 80, 20, BLUE, style=DOUBLE)
    c.draw_lines()
    lettering(c, (COLUMNS - word_width("TAMBLE")) // 2 + 1, 3, "TAMBLE",
              [WHITE, YELLOW, YELLOW, BROWN], RED)
    c.centre(8, "H i g h e r   o r   L o w e r", LIGHT_CYAN)
    c.centre(9, "\xc4" * 37, BLUE)
    # A run of cards, each guess marked above it.
    faces = ["7", "J", "4", "K", "A"]
    calls = ["", "Higher", "Lower", "Higher", "Higher"]
    for i, face in enumerate(faces):
        x = 14 + 11 * i
        ink = RED if i % 2 else BLACK
        card(c, x, 12, face, width=9, height=5, face_colour=ink)
        c.put(x + 4, 14, face, ink, GREY)
        c.fill(x + 3, 13, 3, 1, MEDIUM_SHADE, ink, GREY)
        c.fill(x + 3, 15, 3, 1, MEDIUM_SHADE, ink, GREY)
        c.centre(11, calls[i], LIGHT_GREEN if calls[i] else GREY, left=x, right=x + 8)
        if i:
            c.text(x - 2, 14, "\xaf", YELLOW)
    c.centre(18, "Nine cards, eight guesses, one bonus round, and the month's top ten.", GREY,
             left=2, right=79)
    c.centre(19, "Tamble v1.7", LIGHT_BLUE, left=2, right=79)
    return screen_file(c, "Tamble: title screen", 21)


BOARD_ROWS = [(12, [20, 26, 32, 38]), (8, [20, 26, 32]), (4, [20, 26])]
CHANGE_COLUMN = 10


def grid(canvas, row, columns, fore):
    """A frame around 5 x 3 card places at `row`, one column of frame between places."""
    left, right = columns[0] - 1, columns[-1] + 5
    canvas.hline(left, row - 1, right - left + 1, fore)
    canvas.hline(left, row + 3, right - left + 1, fore)
    for x in columns + [right]:
        x = x - 1 if x != right else x
        canvas.vline(x, row - 1, 5, fore)
    for x in columns:
        card_place(canvas, x, row)


def board():
    c = Canvas()
    # Row 1: the bar that the door's name opens at column 1.
    c.fill(1, 1, 80, 1, 32, GREY, BLUE)
    c.text(44, 1, "Higher or Lower", WHITE, BLUE)
    c.text(60, 1, "\xb3", LIGHT_BLUE, BLUE)
    c.text(62, 1, "bet, guess, win", LIGHT_CYAN, BLUE)

    # The card places: the first row at the bottom, the third at the top, and the change place
    # at column 10 beside each row.
    for row, columns in BOARD_ROWS:
        grid(c, row, columns, CYAN)
        grid(c, row, [CHANGE_COLUMN], BROWN)
    for number, (row, _) in zip((1, 2, 3), BOARD_ROWS):
        c.text(2, row + 1, f"Row {number}", LIGHT_CYAN)
    c.text(9, 2, "Change", YELLOW)
    c.text(21, 2, "Your cards", YELLOW)
    c.text(8, 16, "1 per row", BROWN)
    c.centre(16, "Aces are high", DARK_GREY, left=19, right=43)

    # The status panel; the game writes the values at (58, 4), (66, 7), (66, 9), (69, 11)
    # and (72, 12).
    c.box(46, 3, 34, 13, LIGHT_BLUE, style=DOUBLE)
    c.hline(46, 6, 34, LIGHT_BLUE, style=DOUBLE)
    c.hline(46, 10, 34, BLUE)
    c.draw_lines()
    c.put(46, 10, 0xC7, LIGHT_BLUE)  # single line meeting a double frame
    c.put(79, 10, 0xB6, LIGHT_BLUE)
    c.text(48, 4, "Bankroll", YELLOW)
    c.text(57, 4, "$", LIGHT_GREEN)
    c.text(49, 7, "Correct Guesses:", LIGHT_GREEN)
    c.text(49, 9, "Wrong Guesses", LIGHT_RED)
    c.text(62, 9, "..", DARK_GREY)
    c.text(64, 9, ":", LIGHT_RED)
    c.text(49, 11, "Games Played Today:", GREY)
    c.text(49, 12, "Games Allowed Per Day:", GREY)
    c.centre(14, "House limit $1,000,000,000", DARK_GREY, left=48, right=78)

    # Row 18 stays free: the game's message bar.
    c.box(1, 19, 79, 5, BLUE)
    c.draw_lines()
    c.text(3, 20, "Bet, then guess whether the next card is", GREY)
    c.text(44, 20, "Higher", WHITE)
    c.text(51, 20, "or", GREY)
    c.text(54, 20, "Lower", WHITE)
    c.text(60, 20, "than the last.", GREY)
    c.text(3, 21, "Right: you win the bet.  Wrong: you lose it.  A tie costs half the bet.", GREY)
    c.key_text(3, 22, "[A]ll bets everything, [H]alf bets half, [C]hange Card: once a row.", GREY,
               WHITE)
    return screen_file(c, "Tamble: game board", 17)


BONUS_COLUMNS = [22, 28, 34, 40, 46, 52, 58]
BONUS_CHANGE_COLUMN = 13
ORDINALS = ["1st", "2nd", "3rd", "4th", "5th", "6th"]


def bonus():
    c = Canvas()
    lettering(c, 4, 1, "BONUS", [WHITE, LIGHT_CYAN, LIGHT_CYAN, CYAN], BLUE)
    c.text(56, 2, "R  O  U  N  D", YELLOW)
    c.text(56, 3, "\xc4" * 13, BROWN)
    c.text(56, 4, "six guesses", GREY)
    c.text(56, 5, "no bets", GREY)

    grid(c, 8, BONUS_COLUMNS, CYAN)
    grid(c, 8, [BONUS_CHANGE_COLUMN], BROWN)
    c.text(BONUS_CHANGE_COLUMN, 6, "Change", YELLOW)
    c.text(BONUS_COLUMNS[0], 6, "Start", GREY)
    for ordinal, x in zip(ORDINALS, BONUS_COLUMNS[1:]):
        c.centre(6, ordinal, LIGHT_CYAN, left=x, right=x + 4)

    # The six bonus-card values: "$" and the value at column 73 of rows 8 to 13.
    c.box(64, 7, 17, 8, LIGHT_BLUE, style=DOUBLE)
    c.draw_lines()
    c.text(67, 7, " Bonus ", YELLOW)
    for i, ordinal in enumerate(ORDINALS, start=1):
        c.text(67, 7 + i, ordinal, LIGHT_CYAN)
        c.text(70, 7 + i, ":", DARK_GREY)

    # The bonus total at (42, 14) and the bankroll at (42, 15).
    c.box(26, 13, 31, 4, LIGHT_BLUE, style=DOUBLE)
    c.draw_lines()
    c.text(29, 14, "Bonus Total", YELLOW)
    c.text(32, 15, "Bankroll", YELLOW)
    c.text(41, 14, "$", LIGHT_GREEN)
    c.text(41, 15, "$", LIGHT_GREEN)

    c.box(1, 19, 79, 5, BLUE)
    c.draw_lines()
    c.text(3, 20, "Each right guess wins the bonus value of that card, shown on the right.", GREY)
    c.text(3, 21, "A tie wins nothing.  A wrong guess ends the round; you keep what you won.", GREY)
    c.key_text(3, 22, "Guess [H]igher or [L]ower, or [C]hange Card once in the round.", GREY,
               WHITE)
    return screen_file(c, "Tamble: bonus round", 17)


def high_scores():
    c = Canvas()
    c.centre(1, "T A M B L E   T O P   T E N", YELLOW)
    # The title ("for March 1993") is centred on row 3 by the game, white on blue.
    c.box(20, 2, 41, 3, LIGHT_BLUE, style=DOUBLE, inside=BLUE)
    c.draw_lines()
    c.text(14, 6, "#", YELLOW)
    c.text(18, 6, "Player", YELLOW)
    c.text(49, 6, "Bankroll", YELLOW)
    # The ten rows: names at column 18 and amounts at column 49 of rows 8 to 17.
    c.box(11, 7, 56, 12, LIGHT_BLUE, style=DOUBLE, inside=BLUE)
    c.vline(16, 7, 12, LIGHT_BLUE, BLUE)
    c.vline(48, 7, 12, LIGHT_BLUE, BLUE)
    c.draw_lines()
    for x in (16, 48):
        c.put(x, 7, 0xD1, LIGHT_BLUE, BLACK)
        c.put(x, 18, 0xCF, LIGHT_BLUE, BLACK)
    for i in range(1, 11):
        c.text(15 - len(str(i)), 7 + i, str(i), YELLOW if i <= 3 else LIGHT_CYAN, BLUE)
    # Rows 19 to 21 stay free for the pause prompt on row 20.
    c.centre(22, "The top ten starts afresh each month.", GREY)
    c.centre(23, "Reach $1,000,000,000 and join the Limit Busters!", DARK_GREY)
    return screen_file(c, "Tamble: top ten", 19)


# ---------------------------------------------------------------------------------------------
# The rules: two pages, each short enough to stay on one screen with the pause prompt below.

RULES_1 = """\
                          T A M B L E   -   The Rules

 Tamble is Higher or Lower with nine cards.  The first card is dealt face up at
 the bottom left of the board; you then guess eight times whether the next card
 will be higher or lower than the last one.  Cards run from 2 up to 10, then
 Jack, Queen, King and Ace: the Ace is the highest card.  Each card is drawn
 fresh, so the same value can come up any number of times.

 BETS.  Before each guess you place a bet from $1 up to your whole bankroll:
   type an amount and press Enter, or
   A  (All)    bet your whole bankroll,
   H  (Half)   bet half of your bankroll,
   C  (Change) swap the last card for a new one (see below).
 A right guess wins your bet.  A wrong guess loses it.  A TIE (the same value
 again) loses half of your bet.  At the guess prompt, B changes your bet and Q
 ends your visit to Tamble.

 CARD CHANGE.  The cards lie in three rows: four, then three, then two.  Once
 in every row you may change the card you are guessing from: the new card is
 shown beside the row and replaces the last card.  After a change you may bet
 again, or guess at once on half of your previous bet.
"""

RULES_2 = """\
                       T A M B L E   -   More of the Rules

 THE BONUS ROUND.  After the eighth guess, a game with at least as many right
 guesses as wrong ones goes on to the Bonus Round: a row of seven cards and up
 to six more guesses, without bets.  Each right guess wins the bonus value the
 sysop has set for that guess (shown at the right of the bonus board); a tie
 wins nothing; a wrong guess ends the round.  Whatever you won is added to your
 bankroll, even when a wrong guess ended the round.  You have one card change
 in the Bonus Round too.

 DAILY LIMIT.  The sysop sets how many games you may start each day.  A game
 counts as soon as it starts.

 YOUR BANKROLL.  Lose it all and your visit ends; your next visit starts you
 again with the starting cash.  Your money is carried from visit to visit only
 through the TOP TEN: the ten highest bankrolls of the month, shown under
 Scores and when you leave.  The top ten starts afresh every month.

 THE HOUSE LIMIT.  Reach $1,000,000,000 and you have broken the bank: your name
 goes on the list of Limit Busters, your visit ends, and your bankroll starts
 again from the starting cash.                                    Good luck!
"""


def doc_file(text):
    lines = text.split("\n")[:-1]
    for line in lines:
        if len(line) > 79:
            raise ValueError(f"line too long: {line!r}")
    if len(lines) > 21:
        raise ValueError("a page holds at most 21 lines above the pause prompt")
    return ("\r\n".join(lines) + "\r\n").encode("cp437") + CONTROL_Z.encode()


# ---------------------------------------------------------------------------------------------
# Previews: each screen with what the game paints over it.

def at(column, row):
    return f"{ESC}[{row};{column}H"


def colour(fore, back=BLACK):
    bold = "1;" if fore >= 8 else ""
    return f"{ESC}[0;{bold}{30 + PC_TO_ANSI[fore % 8]};{40 + PC_TO_ANSI[back]}m"


def game_card(column, row, face):
    out = colour(GREY) + "".join(at(column + i % 5, row + i // 5) + "\xdb" for i in range(15))
    out += at(column, row) + colour(BLACK, GREY) + face
    out += at(column + 5 - len(face), row + 2) + face
    return out


def message_bar(text):
    return at(1, 18) + colour(LIGHT_CYAN, BLUE) + " " * 71 + at(1, 18) + text + colour(GREY)


def board_preview():
    out = at(1, 1) + colour(LIGHT_CYAN, BLUE) + "Tamble v1.7"
    for column, row, face in [(20, 12, "7"), (26, 12, "J"), (32, 12, "10"), (38, 12, "3"),
                              (20, 8, "Q"), (10, 8, "5"), (26, 8, "5")]:
        out += game_card(column, row, face)
    out += at(58, 4) + colour(WHITE) + "1,250"
    out += at(66, 7) + colour(LIGHT_CYAN) + "3" + at(66, 9) + "1" + at(69, 11) + "2"
    out += at(72, 12) + "10"
    out += message_bar("Place your bet amount, [A]ll, [H]alf, or [C]hange Card: ")
    return out


def bonus_preview():
    out = ""
    for column, face in [(22, "9"), (28, "4"), (34, "K")]:
        out += game_card(column, 8, face)
    out += game_card(13, 8, "4")
    out += at(42, 14) + colour(WHITE) + "300" + at(42, 15) + "1,550"
    for i, value in enumerate([100, 200, 300, 400, 500, 30000], start=1):
        out += at(73, 7 + i) + colour(LIGHT_GREEN) + "$" + colour(WHITE) + str(value)
    out += message_bar("[H]igher, [L]ower, or [C]hange Card: ")
    return out


def high_preview():
    title = "for December 2026"
    out = at(40 - len(title) // 2, 3) + colour(WHITE, BLUE) + title
    names = ["Mary-ann O'neil", "John Smith", "Ada Lovelace", "No One", "No One", "No One",
             "No One", "No One", "No One", "No One"]
    amounts = ["1,000,000,000", "52,300", "1,250", "0", "0", "0", "0", "0", "0", "0"]
    for i, (name, amount) in enumerate(zip(names, amounts), start=1):
        out += at(18, 7 + i) + colour(WHITE, BLUE) + name
        out += at(49, 7 + i) + colour(LIGHT_CYAN, BLUE) + amount
    out += at(1, 20) + colour(WHITE) + "Press [" + colour(LIGHT_BLUE) + "ANY KEY"
    out += colour(WHITE) + "] to Continue:"
    return out


def logo_preview():
    return at(1, 22) + colour(WHITE) + "Would you like Instructions? (y/N): "


def with_overlay(screen, overlay):
    body = screen[:screen.index(CONTROL_Z.encode())]
    return body + overlay.encode("latin-1") + CONTROL_Z.encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "..", "data"))
    parser.add_argument("--preview", help="write previews of the data directory's screens here")
    args = parser.parse_args()

    screens = {
        "TBLOGO.ANS": (logo(), logo_preview()),
        "TBBOARD.ANS": (board(), board_preview()),
        "TBBONUS.ANS": (bonus(), bonus_preview()),
        "TAMBHIGH.ANS": (high_scores(), high_preview()),
    }
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        for name, (_, overlay) in screens.items():
            with open(os.path.join(args.data, name), "rb") as f:
                data = f.read()
            stem = name[:-4].lower()
            with open(os.path.join(args.preview, stem + ".ans"), "wb") as f:
                f.write(data)
            with open(os.path.join(args.preview, stem + "-in-play.ans"), "wb") as f:
                f.write(with_overlay(data, overlay))
        return 0
    files = {name: data for name, (data, _) in screens.items()}
    files["TAMBLE1.DOC"] = doc_file(RULES_1)
    files["TAMBLE2.DOC"] = doc_file(RULES_2)
    for name, data in files.items():
        with open(os.path.join(args.data, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
