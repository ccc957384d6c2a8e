#!/usr/bin/python3
"""Reads a DXF file strictly and in recovery mode with ezdxf and prints what
each made of it, for the export tests.

Usage: ezdxf_audit.py FILE
Prints "READ <model space entity count>", "AUDIT <errors> <fixes>" with one
"MSG ..." line per message, and "RECOVER <entity count> <errors> <fixes>".
"""
import sys

import ezdxf
from ezdxf import recover

doc = ezdxf.readfile(sys.argv[1])
print("READ", len(doc.modelspace()))
auditor = doc.audit()
print("AUDIT", len(auditor.errors), len(auditor.fixes))
for entry in auditor.errors + auditor.fixes:
    print("MSG", entry.message)
doc2, auditor2 = recover.readfile(sys.argv[1])
print("RECOVER", len(doc2.modelspace()), len(auditor2.errors), len(auditor2.fixes))
for entry in auditor2.errors + auditor2.fixes:
    print("MSG", entry.message)
