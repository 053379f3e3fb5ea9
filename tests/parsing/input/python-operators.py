# Operators of one token each, however many characters they have.
if (n := len(items)) > 10:
    print(f"{n} items")
matrix @= other
product = a @ b
def total(values: list[int]) -> int:
    return sum(values)
result = data[...]
ellipsis = ...
x += 1; x -= 1; x *= 2; x /= 2; x |= 1; x &= 3; x ^= 4
ok = a == b or a != b or a >= b or a <= b
squares = {k: v ** 2 for k, v in pairs if v is not None and k not in seen}
first, *rest = values
merged = {**left, **right}
callback = lambda *args, **kw: (args, kw)
