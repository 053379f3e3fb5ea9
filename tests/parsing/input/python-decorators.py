import functools


def retry(times=3, *, delay=0.5, exceptions=(OSError, ValueError)):
    def decorate(func):
        @functools.wraps(func)
        def wrapper(*args, **kwargs):
            for attempt in range(times):
                try:
                    return func(*args, **kwargs)
                except exceptions:
                    if attempt == times - 1:
                        raise
        return wrapper
    return decorate


class Account:
    rate = 0.05

    def __init__(self, owner, balance=0):
        self.owner = owner
        self._balance = balance

    @property
    def balance(self):
        return self._balance

    @balance.setter
    def balance(self, value):
        self._balance = max(value, 0)

    @classmethod
    def empty(cls, owner):
        return cls(owner)

    @staticmethod
    @retry(times=5, delay=1.0)
    def validate(number: str) -> bool:
        return number.isdigit()

    @functools.cached_property
    def summary(self):
        return f"{self.owner}: {self.balance}"
