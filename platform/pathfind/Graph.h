// The graph a path search runs over: estimates, neighbour costs and a debug printout of a state.
#pragma once

#include <cstdint>
#include <vector>

namespace micropather {

// A neighbour of a state and the cost of the step to it. A cost of FLT_MAX marks a neighbour that may
// not be entered; the search drops such entries before it looks at their state.
struct StateCost
{
    std::uintptr_t state;
    float cost;
};

// Implemented by whatever is searched (the level board: states are cell indices, and state 0 is a
// cell like any other). States are unsigned integers of pointer width.
class Graph
{
public:
    virtual ~Graph() = default;
    // An estimate of the cost from stateStart to stateEnd.
    virtual float LeastCostEstimate(std::uintptr_t stateStart, std::uintptr_t stateEnd) = 0;
    // Appends the neighbours of state with their step costs. The list is empty when called.
    virtual void AdjacentCost(std::uintptr_t state, std::vector<StateCost>* adjacent) = 0;
    // Describes a state on the debug output (may do nothing).
    virtual void PrintStateInfo(std::uintptr_t state) = 0;
};

} // namespace micropather
