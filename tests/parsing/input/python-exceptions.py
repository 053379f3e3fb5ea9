import logging

counter = 0


def risky(path):
    global counter
    try:
        with (open(path) as source, open(path + ".bak", "w") as backup):
            backup.write(source.read())
    except* (OSError, ValueError) as group:
        logging.exception("failed: %s", group)
    except KeyboardInterrupt:
        raise
    except Exception as error:
        raise RuntimeError("wrapped") from error
    else:
        counter += 1
    finally:
        del path


def outer():
    value = 0

    def inner():
        nonlocal value
        value += 1
        assert value > 0, "never negative"
        while True:
            if value > 3:
                break
            elif value < 0:
                continue
            else:
                pass
            yield value
    return inner
