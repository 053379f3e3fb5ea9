evens = [n for n in range(100) if n % 2 == 0]
pairs = {(a, b) for a in xs for b in ys if a < b}
index = {word: position for position, word in enumerate(words)}
lazy = (line.strip() for line in open("data.txt") if not line.startswith("#"))
flat = [cell for row in grid for cell in row]
key = sorted(people, key=lambda p: (p.age, p.name), reverse=True)
pick = value if value is not None else default
nested = [[x * y for x in range(3)] for y in range(3)]
total = sum(x for x in values if isinstance(x, (int, float)))
print(*args, sep=", ", end="\n", file=sys.stderr)
