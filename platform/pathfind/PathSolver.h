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
        std::uint32_t search = 0; // the search that last wrote this entry; other values are stale
        std::uint32_t heapIndex = 0;
        float cost = 0.0f;     // from the start, along the best way found
        float estimate = 0.0f; // to the end
        float total = 0.0f;    // cost + estimate
        std::uint8_t status = 0;
        std::uintptr_t parent = 0;
    };

    Node& Touch(std::uintptr_t state);
    bool Before(std::uintptr_t a, std::uintptr_t b) const;
    void Push(std::uintptr_t state);
    std::uintptr_t Pop();
    void SiftUp(std::uint32_t index);
    void SiftDown(std::uint32_t index);
    void Place(std::uint32_t index, std::uintptr_t state);

    Graph* mGraph;
    std::vector<Node> mNodes;
    std::vector<std::uintptr_t> mHeap;
    std::vector<StateCost> mAdjacent;
    std::uint32_t mSearch = 0;
};

} // namespace micropather
