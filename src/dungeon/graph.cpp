/*
 * Stores a graph as a node list plus an edge list, and reduces it to a minimum spanning tree with
 * Kruskal's algorithm. Nodes are known by their index in insertion order, and edges, the
 * union-find and the tree all share those indices. Edges are taken from lightest to heaviest, and
 * one is kept only if it links two groups not yet connected.
 */
#include "dungeon/graph.hpp"

#include <algorithm>
#include <numeric>

#include "rules/fatal.hpp"

namespace kelvorn::graph {
namespace {

// Union-find over node indices, with union by size and path halving.
class DisjointSets {
  public:
    explicit DisjointSets(std::size_t count) : parent_(count), size_(count, 1) {
        std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    }

    std::size_t find(std::size_t node) {
        while (parent_[node] != node) {
            // Halving points each visited node at its grandparent: in the chain 3, 2, 1, 0,
            // find(3) relinks 3 to 1.
            parent_[node] = parent_[parent_[node]];
            node = parent_[node];
        }
        return node;
    }

    // Joins the sets of `a` and `b`; false when they were joined already.
    bool join(std::size_t a, std::size_t b) {
        std::size_t root_a = find(a);
        std::size_t root_b = find(b);
        if (root_a == root_b) {
            return false;
        }
        if (size_[root_a] < size_[root_b]) {
            std::swap(root_a, root_b);
        }
        parent_[root_b] = root_a;
        // Sizes are kept up to date only for roots.
        size_[root_a] += size_[root_b];
        return true;
    }

  private:
    std::vector<std::size_t> parent_;
    std::vector<std::size_t> size_;
};

}  // namespace

std::size_t Graph::add_node(Node node) {
    nodes_.push_back(node);
    return nodes_.size() - 1;
}

void Graph::add_edge(std::size_t source, std::size_t target, std::uint64_t weight) {
    if (source >= nodes_.size() || target >= nodes_.size()) {
        fatal::internal_error("graph edge to a missing node!");
    }
    edges_.push_back({source, target, weight});
}

// Direction counts: an edge from 1 to 2 does not answer for 2 to 1.
bool Graph::has_edge(std::size_t source, std::size_t target) const {
    return std::any_of(edges_.begin(), edges_.end(), [&](const Edge& edge) {
        return edge.source == source && edge.target == target;
    });
}

Graph Graph::without_edges() const {
    Graph copy;
    copy.nodes_ = nodes_;
    return copy;
}

Graph minimum_spanning_tree(const Graph& graph) {
    std::vector<Edge> by_weight = graph.edges();
    // Stable, so edges of equal weight keep insertion order and the result is repeatable.
    std::stable_sort(by_weight.begin(), by_weight.end(),
                     [](const Edge& a, const Edge& b) { return a.weight < b.weight; });
    Graph tree = graph.without_edges();
    DisjointSets joined(graph.nodes().size());
    for (const Edge& edge : by_weight) {
        // A self-loop or an edge closing a cycle is skipped; a disconnected graph yields one tree
        // per component.
        if (joined.join(edge.source, edge.target)) {
            tree.add_edge(edge.source, edge.target, edge.weight);
        }
    }
    return tree;
}

}  // namespace kelvorn::graph
