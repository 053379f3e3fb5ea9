from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Callable, ClassVar, Generic, Optional, Protocol, TypeVar

T = TypeVar("T", bound="Comparable")
Handler = Callable[[str, int], Optional[bool]]


class Comparable(Protocol):
    def __lt__(self, other: Any, /) -> bool: ...


@dataclass(frozen=True, slots=True)
class Box(Generic[T]):
    item: T
    tags: list[str] = field(default_factory=list)
    count: ClassVar[int] = 0

    def get(self, default: T | None = None, *, strict: bool = False) -> T | None:
        return self.item if self.item is not None else default


def largest(items: list[T], key: Callable[[T], Any] = lambda x: x, limit: int = -1) -> T:
    return max(items[:limit] if limit > 0 else items, key=key)


def register(name: str, handler: Handler | None = None, *args: Any, **kwargs: dict[str, Any]) -> None:
    pass


type Pair = tuple[int, int]
type = "a name as well"
