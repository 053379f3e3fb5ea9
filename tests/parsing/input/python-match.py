def describe(command):
    match command.split():
        case ["go", direction] if direction in ("north", "south"):
            return f"going {direction}"
        case ["drop", *objects]:
            return ", ".join(objects)
        case {"action": "look", **rest}:
            return str(rest)
        case Point(x=0, y=0) | Point(x=_, y=0):
            return "origin or axis"
        case [_, _]:
            return "pair"
        case _:
            return "unknown"


def names_stay_names(text, case=None):
    match = re.match(r"\w+", text)
    if match:
        case = match.group(0)
    result = match(case) if callable(match) else case
    return result


match (a, b):
    case (1, 2):
        pass
