"""A small program to try running and debugging in Korvane."""


def greet(name):
    message = "Hello, " + name + "!"
    return message


def total(numbers):
    result = 0
    for n in numbers:
        result += n
    return result


if __name__ == "__main__":
    for who in ["world", "Korvane", "Python"]:
        print(greet(who))
    print("Sum:", total(range(10)))
