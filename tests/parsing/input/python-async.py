"""Coroutines, asynchronous iteration and context managers."""
import asyncio
from contextlib import asynccontextmanager


@asynccontextmanager
async def opened(path):
    handle = await asyncio.to_thread(open, path)
    try:
        yield handle
    finally:
        await asyncio.to_thread(handle.close)


async def lines(path):
    async with opened(path) as handle:
        for line in handle:
            yield line.rstrip("\n")


async def main(paths: list[str]) -> int:
    total = 0
    async for line in lines(paths[0]):
        total += len(line)
    counts = [n async for n in counter(3)]
    results = await asyncio.gather(*(fetch(p) for p in paths), return_exceptions=True)
    return total + sum(counts) - len(results)


class Client:
    async def __aenter__(self):
        return self

    async def __aexit__(self, *exc_info):
        await self.close()


if __name__ == "__main__":
    asyncio.run(main(["a.txt"]))
