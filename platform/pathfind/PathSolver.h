// A* search over a Graph: the path of states from a start to an end state and its cost.
#pragma once

#include "platform/pathfind/Graph.h"

#include <cstdint>
#include <vector>

namespace micropather {

// Searches a graph owned by the caller. Every Solve starts afresh: nothing learnt in one search is used
// in the next, so the graph may change its costs between searches without a Reset. The per-state data
// lives in arrays indexed by state, grown on demand and marked with the number of the search that
// wrote them, so searches after the first allocate nothing unless they reach new states.
//
// The path is found with the graph's estimate as given; an estimate that overestimates can make it
// dearer than the cheapest one, but it is always a walkable path. Equal candidates are taken in a fixed
// order (lowest estimated total, then the longest way already made, then the lowest state), so the
// same graph gives the same path every time. Main thread only; not re-entrant.
class PathSolver
{
public:
    enum Result
    {
        SOLVED = 0,
        NO_SOLUTION = 1,
        START_END_SAME = 2
    };

    // nodesPerBlock and typicalAdjacent size the first allocations (states to expect, neighbours per
    // state); they are hints only. The graph is not owned.
    explicit PathSolver(Graph* graph, unsigned nodesPerBlock = 250, unsigned typicalAdjacent = 6);

    // Forgets every state seen so far.
    void Reset();

    // SOLVED: path holds the states from startState to endState, both included, and totalCost the sum
    // of their step costs. NO_SOLUTION: path empty, totalCost 0. START_END_SAME: path empty, cost 0.
    int Solve(std::uintptr_t startState, std::uintptr_t endState, std::vector<std::uintptr_t>* path,
              float* totalCost);

private:
    enum : std::uint8_t
    {
        kOpen = 1,
        kClosed = 2
    };
    struct Node
    {
        std::uintptr_t parent = 0;
        std::uint32_t search = 0;    // the search that last wrote this entry; other values are stale
        std::uint32_t heapIndex = 0; // where the state sits in the heap while open
        float cost = 0.0f;           // from the start, along the best way found
        float estimate = 0.0f;       // to the end
        std::uint8_t status = 0;
    };
    // An open state with the keys it is ordered by, so that the heap compares without reading the
    // per-state array.
    struct HeapEntry
    {
        float total; // cost + estimate
        float cost;
        std::uintptr_t state;
    };

    // The state's entry, cleared when an earlier search wrote it.
    Node& Touch(std::uintptr_t state)
    {
        if (state >= mNodes.size()) Grow(state);
        Node& n = mNodes[state];
        if (n.search != mSearch) {
            n = Node{};
            n.search = mSearch;
        }
        return n;
    }
    void Grow(std::uintptr_t state);
    // Children per heap node: a shallower heap than a binary one, fewer moves per pop.
    static constexpr std::uint32_t kArity = 4;
    static bool Before(const HeapEntry& a, const HeapEntry& b)
    {
        if (a.total != b.total) return a.total < b.total;
        if (a.cost != b.cost) return a.cost > b.cost;
        return a.state < b.state;
    }
    void Push(std::uintptr_t state, const Node& node);
    std::uintptr_t Pop();
    void SiftUp(std::uint32_t index, HeapEntry entry);
    void SiftDown(std::uint32_t index, HeapEntry entry);
    void Place(std::uint32_t index, const HeapEntry& entry)
    {
        mHeap[index] = entry;
        mNodes[entry.state].heapIndex = index;
    }

    Graph* mGraph;
    std::vector<Node> mNodes;
    std::vector<HeapEntry> mHeap;
    std::vector<StateCost> mAdjacent;
    std::uint32_t mSearch = 0;
};

} // namespace micropather
