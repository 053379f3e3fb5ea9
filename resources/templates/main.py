#!/usr/bin/env python3
# -*- coding: utf-8 -*-


def main():
    print("Hello, world!")


if __name__ == "__main__":
    main()
