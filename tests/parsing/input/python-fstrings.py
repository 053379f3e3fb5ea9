# Formatted and prefixed strings.
name = "world"
width = 10
greeting = f"Hello, {name}!"
padded = f'{name:>{width}}|{width:#x}|{3.14159:.2f}'
nested = f"{'quoted'} and {name!r:^20}"
report = F"""Report for {name}:
    total = {width * 2}
"""
path = rf"C:\Users\{name}\n" + fr'\d{width}' + Rf"\s" + fR'\w' + RF"x" + FR"""y"""
data = rb"\x00\xff" + Rb'\n' + rB"raw" + RB'''bytes''' + br"old" + bR'order'
empty = b'' + B"" + r'' + R"" + u'' + U"" + f'' + F""
joined = (
    "one "
    'two '
    f"three {name}"
)
legacy = u"unicode" + ur"raw unicode"
print(f"{greeting=}", f"{width + 1 = }")
