#pragma once
// The threads of the long work over a whole deck: reading it, handing it over, planning a
// lesson over it. They run below the interface thread's priority, so that on a small or
// busy machine the interface thread gets a core as soon as it wakes (its timers, input and
// frames) and the deck work takes the rest. Only work that nobody waits for on the
// interface thread belongs here.
#include <QThreadPool>

#include <functional>

namespace tavirol {

// The pool itself, for QtConcurrent::run(&deckWorkPool(), ...). Every task run on it must
// begin with lowerDeckWorkThread() (deckWork() and inDeckWorker() do that).
QThreadPool& deckWorkPool();

// Runs `work` on the pool once no other deck work waits (freeing a replaced deck, say).
void deckWorkWhenIdle(std::function<void()> work);

// Puts the calling pool thread below the interface thread's priority, once per thread.
void lowerDeckWorkThread();

}  // namespace tavirol
