# Numbers as the language writes them, and the operators around them.
integers = [0, 7, 2147483647, 0o17, 0O17, 0b1010, 0B11, 0xff, 0XFF, 0x_FF, 0xffff_ffff]
grouped = 1_000_000 + 999_999_999 - 0b_1111_0000
floats = [3.14, 10., .001, 1e100, 1E-6, 1.5e+3, 3.14_15_93, 24., 1.e5]
imaginary = [3.14j, 10.j, 10j, .001j, 1e100j, 3.14e-10j, 1_000j, 2J]
arithmetic = x-1 + (2**31-1) - -y + [-1][-1] * (a - b) / -2.5
ranges = items[1:-1], items[::-2], items[-3:]
print(1if x else 2, 0 if y else-1)
assert 1 <= n < 10 and n != 5
mask = ~flags & 0x0F | 1 << 4 ^ 2 >> 1
shift >>= 1; shift <<= 2; total **= 2; total //= 3; total %= 7
