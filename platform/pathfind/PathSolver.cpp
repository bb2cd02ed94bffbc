// The A* search: a four-ary heap of open states over per-state arrays stamped with the search number.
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

void PathSolver::Grow(std::uintptr_t state)
{
    // Grow by half again at least, so a search walking into higher states reallocates rarely.
    const std::uintptr_t size = std::max<std::uintptr_t>(state + 1, mNodes.size() + mNodes.size() / 2);
    mNodes.resize(size);
}

void PathSolver::SiftUp(std::uint32_t index, HeapEntry entry)
{
    while (index > 0) {
        const std::uint32_t parent = (index - 1) / kArity;
        if (!Before(entry, mHeap[parent])) break;
        Place(index, mHeap[parent]);
        index = parent;
    }
    Place(index, entry);
}

void PathSolver::SiftDown(std::uint32_t index, HeapEntry entry)
{
    const std::uint32_t count = std::uint32_t(mHeap.size());
    for (;;) {
        const std::uint32_t first = index * kArity + 1;
        if (first >= count) break;
        // The least of the (up to four) children.
        std::uint32_t child = first;
        const std::uint32_t end = std::min(first + kArity, count);
        for (std::uint32_t c = first + 1; c < end; ++c)
            if (Before(mHeap[c], mHeap[child])) child = c;
        if (!Before(mHeap[child], entry)) break;
        Place(index, mHeap[child]);
        index = child;
    }
    Place(index, entry);
}

void PathSolver::Push(std::uintptr_t state, const Node& node)
{
    mNodes[state].status = kOpen;
    mHeap.push_back(HeapEntry{node.cost + node.estimate, node.cost, state});
    SiftUp(std::uint32_t(mHeap.size() - 1), mHeap.back());
}

std::uintptr_t PathSolver::Pop()
{
    const std::uintptr_t top = mHeap.front().state;
    const HeapEntry last = mHeap.back();
    mHeap.pop_back();
    if (!mHeap.empty()) SiftDown(0, last);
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
        start.parent = startState;
        Push(startState, start);
    }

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
                n.parent = state;
                Push(step.state, n);
            } else if (reached < n.cost) {
                // A cheaper way in; a state already closed is opened again (the estimate may be
                // inconsistent), which keeps the path's cost the sum of its steps.
                n.cost = reached;
                n.parent = state;
                if (n.status == kOpen)
                    SiftUp(n.heapIndex, HeapEntry{reached + n.estimate, reached, step.state});
                else
                    Push(step.state, n);
            }
        }
    }
    return NO_SOLUTION;
}

} // namespace micropather
