// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "parsing/tokenizer/GMTokenPool.h"

namespace {

// Under the address sanitizer every token goes straight to the general allocator, so that a
// token used after it was dropped is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooling = false;
#else
constexpr bool pooling = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// One thread's dropped blocks; given back to the general allocator when the thread ends.
struct FreeList {
    FreeBlock* head = nullptr;
    std::size_t count = 0;
    // Tokens dropped after the list has gone (static ones, as the program ends) go straight
    // back to the general allocator.
    bool gone = false;
    ~FreeList() {
        gone = true;
        while (head) {
            FreeBlock* next = head->next;
            ::operator delete(static_cast<void*>(head));
            head = next;
        }
        count = 0;
    }
};

thread_local FreeList freeList;

} // namespace

void* GMTokenPool::allocateBlock() {
    if constexpr (!pooling)
        return ::operator new(blockSize);
    FreeList& list = freeList;
    if (FreeBlock* block = list.head) {
        list.head = block->next;
        --list.count;
        // Blocks dropped in a burst lie cold in memory: fetch the next one's link early.
        if (list.head)
            __builtin_prefetch(list.head);
        return block;
    }
    return ::operator new(blockSize);
}

void GMTokenPool::deallocateBlock(void* block) noexcept {
    FreeList& list = freeList;
    if (!pooling || list.count >= maxKeptBlocks || list.gone) {
        ::operator delete(block);
        return;
    }
    list.head = new (block) FreeBlock{list.head};
    ++list.count;
}

bool GMTokenPool::isPooling() {
    return pooling;
}

std::size_t GMTokenPool::keptBlocks() {
    return freeList.count;
}
