#!/usr/bin/env python3
"""Writes a level of N nodes for measuring how checking and loading grow with size.

    tools/large_level.py 100000 > /tmp/large.json
    time build/release/app/gravekeeper check /tmp/large.json

Half the nodes are top nodes, half are children of one parent, each with a slot on it.
"""
import json
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 25000
slot = {"type": "CarryableItemSlot", "fields": {"targetItemTypes": ["Corpse"]}}
tops = [{"name": f"Slot{i}", "position": [i % 100, 0, i // 100], "components": [slot]} for i in range(count // 2)]
children = [{"name": f"Child{i}", "components": [slot]} for i in range(count - count // 2 - 1)]
json.dump({"nodes": tops + [{"name": "Rack", "children": children}]}, sys.stdout)
