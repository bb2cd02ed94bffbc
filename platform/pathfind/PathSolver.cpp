// The A* search: a binary heap of open states over per-state arrays stamped with the search number.
#include "platform/pathfind/PathSolver.h"

#include <algorithm>
#include <cfloat>

namespace micropather {

PathSolver::PathSolver(Graph* graph, unsigned nodesPerBlock, unsigned typicalAdjacent) : mGraph(graph)
{
    mNodes.reserve(std::max(1u, nodesPerBlock));
    mAdjacent.reserve(std::max(1u, typicalAdjacent));
}

void PathSolver::Reset()
{
    mNodes.clear();
    mHeap.clear();
    mAdjacent.clear();
    mSearch = 0;
}

PathSolver::Node& PathSolver::Touch(std::uintptr_t state)
{
    if (state >= mNodes.size()) {
        // Grow by half again at least, so a search walking into higher states reallocates rarely.
        std::uintptr_t size = std::max<std::uintptr_t>(state + 1, mNodes.size() + mNodes.size() / 2);
        mNodes.resize(size);
    }
    Node& n = mNodes[state];
    if (n.search != mSearch) {
        n = Node{};
        n.search = mSearch;
    }
    return n;
}

bool PathSolver::Before(std::uintptr_t a, std::uintptr_t b) const
{
    const Node& na = mNodes[a];
    const Node& nb = mNodes[b];
    if (na.total != nb.total) return na.total < nb.total;
    if (na.cost != nb.cost) return na.cost > nb.cost;
    return a < b;
}

void PathSolver::Place(std::uint32_t index, std::uintptr_t state)
{
    mHeap[index] = state;
    mNodes[state].heapIndex = index;
}

void PathSolver::SiftUp(std::uint32_t index)
{
    const std::uintptr_t state = mHeap[index];
    while (index > 0) {
        const std::uint32_t parent = (index - 1) / 2;
        if (!Before(state, mHeap[parent])) break;
        Place(index, mHeap[parent]);
        index = parent;
    }
    Place(index, state);
}

void PathSolver::SiftDown(std::uint32_t index)
{
    const std::uintptr_t state = mHeap[index];
    const std::uint32_t count = std::uint32_t(mHeap.size());
    for (;;) {
        std::uint32_t child = index * 2 + 1;
        if (child >= count) break;
        if (child + 1 < count && Before(mHeap[child + 1], mHeap[child])) ++child;
        if (!Before(mHeap[child], state)) break;
        Place(index, mHeap[child]);
        index = child;
    }
    Place(index, state);
}

void PathSolver::Push(std::uintptr_t state)
{
    mNodes[state].status = kOpen;
    mHeap.push_back(state);
    SiftUp(std::uint32_t(mHeap.size() - 1));
}

std::uintptr_t PathSolver::Pop()
{
    const std::uintptr_t top = mHeap.front();
    const std::uintptr_t last = mHeap.back();
    mHeap.pop_back();
    if (!mHeap.empty()) {
        mHeap.front() = last;
        SiftDown(0);
    }
    mNodes[top].status = kClosed;
    return top;
}

int PathSolver::Solve(std::uintptr_t startState, std::uintptr_t endState, std::vector<std::uintptr_t>* path,
                      float* totalCost)
{
    if (path) path->clear();
    if (totalCost) *totalCost = 0.0f;
    if (startState == endState) return START_END_SAME;

    if (++mSearch == 0) {
        // The stamp wrapped: no entry may look as if this search wrote it.
        for (Node& n : mNodes)
            n.search = 0;
        mSearch = 1;
    }
    mHeap.clear();

    {
        Node& start = Touch(startState);
        start.cost = 0.0f;
        start.estimate = mGraph->LeastCostEstimate(startState, endState);
        start.total = start.estimate;
        start.parent = startState;
    }
    Push(startState);

    while (!mHeap.empty()) {
        const std::uintptr_t state = Pop();
        if (state == endState) {
            if (path) {
                for (std::uintptr_t s = endState; s != startState; s = mNodes[s].parent)
                    path->push_back(s);
                path->push_back(startState);
                std::reverse(path->begin(), path->end());
            }
            if (totalCost) *totalCost = mNodes[endState].cost;
            return SOLVED;
        }

        const float cost = mNodes[state].cost;
        mAdjacent.clear();
        mGraph->AdjacentCost(state, &mAdjacent);
        for (const StateCost& step : mAdjacent) {
            // FLT_MAX (and anything not a finite cost of 0 or more) is a neighbour that may not be
            // entered; its state is not looked at at all.
            if (!(step.cost >= 0.0f && step.cost < FLT_MAX)) continue;
            const float reached = cost + step.cost;
            Node& n = Touch(step.state);
            if (n.status == 0) {
                n.cost = reached;
                n.estimate = mGraph->LeastCostEstimate(step.state, endState);
                n.total = reached + n.estimate;
                n.parent = state;
                Push(step.state);
            } else if (reached < n.cost) {
                // A cheaper way in; a state already closed is opened again (the estimate may be
                // inconsistent), which keeps the path's cost the sum of its steps.
                n.cost = reached;
                n.total = reached + n.estimate;
                n.parent = state;
                if (n.status == kOpen)
                    SiftUp(n.heapIndex);
                else
                    Push(step.state);
            }
        }
    }
    return NO_SOLUTION;
}

} // namespace micropather
