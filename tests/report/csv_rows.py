"""Reads a CSV of the register report the way a spreadsheet set for Portuguese does (UTF-8 with
a byte-order mark, ';' between cells) with Python's csv module, and prints each row with its
cells separated by tabs, one row a line."""

import csv
import sys

sys.stdout.reconfigure(encoding="utf-8", newline="\n")
with open(sys.argv[1], encoding="utf-8-sig", newline="") as source:
    for row in csv.reader(source, delimiter=";"):
        print("\t".join(row))
