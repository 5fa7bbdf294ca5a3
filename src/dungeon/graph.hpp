// A small undirected graph for the level layout: nodes carry a slot (column, row),
// weighted edges keep the orientation they were added with, and Kruskal's minimum
// spanning tree keeps node indices and orientations. What the nodes mean is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvorn::graph {

struct Node {
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    friend bool operator==(const Node&, const Node&) = default;
};

// Undirected for the tree, but `source` and `target` stay as they were added.
struct Edge {
    std::size_t source = 0;
    std::size_t target = 0;
    std::uint64_t weight = 0;
    friend bool operator==(const Edge&, const Edge&) = default;
};

class Graph {
  public:
    // Adds a node and returns its index; indices follow insertion order.
    std::size_t add_node(Node node);
    // Adds an edge between two existing nodes (a bad index stops the program).
    void add_edge(std::size_t source, std::size_t target, std::uint64_t weight);

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Edge>& edges() const { return edges_; }
    // True when an edge with exactly this source and target exists.
    bool has_edge(std::size_t source, std::size_t target) const;
    // The same nodes with the same indices, and no edges.
    Graph without_edges() const;

  private:
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
};

// Kruskal: edges by ascending weight (equal weights in the order they were added), each
// accepted when its ends are not yet joined. The result has the same nodes and the
// accepted edges in acceptance order, each with its original orientation. A graph in
// several pieces gives a spanning forest.
Graph minimum_spanning_tree(const Graph& graph);

}  // namespace kelvorn::graph
