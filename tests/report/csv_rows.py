"""Reads a CSV of the register report the way a spreadsheet set for Portuguese does (UTF-8 with
a byte-order mark, ';' between cells) with Python's csv module, and prints each row with its
cells separated by tabs, one row a line; a backslash, tab, carriage return or line feed inside a
cell is printed as \\\\, \\t, \\r or \\n."""

import csv
import sys


def escaped(cell):
    return (cell.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


sys.stdout.reconfigure(encoding="utf-8", newline="\n")
with open(sys.argv[1], encoding="utf-8-sig", newline="") as source:
    for row in csv.reader(source, delimiter=";"):
        print("\t".join(escaped(cell) for cell in row))
