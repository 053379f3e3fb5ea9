#!/usr/bin/python3
# A small module with most of what the highlighter meets.
"""Shapes and their areas.

See https://docs.python.org/3/ for the language.
"""
from __future__ import annotations
import os, sys as system
from collections import namedtuple

__all__ = ['Shape', 'Square']
MAX = 0x7F + 0o17 - 0b101 * 3.25 // 2 ** -1


class Base:
    pass


class Shape(Base, collections.abc.Sized, object):
    '''A shape.'''
    sides = None

    def __init__(self, name="shape", *args, **kw):
        super().__init__()
        self.name = name
        self._cache = {}

    def __repr__(self):
        return u'Shape(%r)' % (self.name,)

    def get(self, key, default=None):
        # a method named like a built-in
        return self._cache.get(key, default)

    @property
    def area(self) -> float:
        raise NotImplementedError

    def scaled(self, factor=1.5, flag=True, label=b"x"):
        return [x * factor for x in range(10) if x % 2 == 0]


class Square(Shape):
    def area(self):
        data = rb"\d+" + r'\w' + BR"""raw
bytes""" + Ur'''old'''
        return self.side ** 2  # squared


def main(argv=None):
    try:
        print(len(sys.argv), file=sys.stderr)
    except (IndexError, KeyError) as error:
        del error
    finally:
        lambda x: not x and x is not None or False
    while True:
        yield from range(3)
    return 0


async def fetch(url):
    await url
    nonlocal_value = f"{url}"
    assert isinstance(url, str), 'bad url'

if __name__ == '__main__':
    main()
