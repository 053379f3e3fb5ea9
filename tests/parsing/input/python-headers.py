class Plain:
    pass


class Derived(Base, mixins.Logging, object):
    pass


class Chosen(A if condition else B, mod.Mixin, metaclass=Meta, flag=True):
    pass


class Generic2(Generic[K, V], Mapping[K, V],):
    pass


class TimeoutError(OSError):
    """A module's own class, named like a built-in name."""


class SyntaxError:
    def line(self):
        pass


def positional(a, b, /, c, *, d=None, e="text", **options):
    pass


def defaults(size=CONSTANT, offset=-1, scale=1.5, name='x', flags=re.I | re.M, make=dict, file=None):
    pass


def annotated(
    self,
    path: str,  # where the data lives
    # a comment between parameters
    mode: str = "r",
    *args: int,
    buffering: int = -1,
    callback: Callable[[int], None] | None = None,
) -> Iterator[str]:
    pass


def nested(x=(1, 2), y=[3, (4, 5)], z={"a": (6,)}):
    pass


def __repr__(self):
    return "<%s>" % type(self).__name__
