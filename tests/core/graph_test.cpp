// The layout graph and its minimum spanning tree: a hand-built graph whose tree is known,
// equal weights, kept node indices and orientations, and a brute-force cross-check.
#include "dungeon/graph.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "rules/random.hpp"

namespace kelvorn {
namespace {

using graph::Edge;
using graph::Graph;
using graph::Node;

std::uint64_t total_weight(const std::vector<Edge>& edges) {
    std::uint64_t total = 0;
    for (const Edge& edge : edges) {
        total += edge.weight;
    }
    return total;
}

// Number of pieces the edges leave the nodes in.
std::size_t pieces(std::size_t node_count, const std::vector<Edge>& edges) {
    std::vector<std::size_t> parent(node_count);
    for (std::size_t i = 0; i < node_count; ++i) {
        parent[i] = i;
    }
    std::function<std::size_t(std::size_t)> root = [&](std::size_t n) {
        return parent[n] == n ? n : root(parent[n]);
    };
    std::size_t count = node_count;
    for (const Edge& edge : edges) {
        const std::size_t a = root(edge.source);
        const std::size_t b = root(edge.target);
        if (a != b) {
            parent[a] = b;
            --count;
        }
    }
    return count;
}

//   0 --1-- 1 ----4---- 4
//   |       |
//   1       1 (added from 3 to 1)
//   |       |
//   2 --1-- 3 ----9---- (to 4)
Graph square_with_tail() {
    Graph g;
    g.add_node({0, 0});
    g.add_node({1, 0});
    g.add_node({0, 1});
    g.add_node({1, 1});
    g.add_node({3, 0});
    g.add_edge(0, 1, 1);
    g.add_edge(0, 2, 1);
    g.add_edge(1, 4, 4);
    g.add_edge(3, 1, 1);
    g.add_edge(2, 3, 1);
    g.add_edge(3, 4, 9);
    return g;
}

TEST(Graph, NodesKeepInsertionIndicesAndEdgesTheirOrientation) {
    const Graph g = square_with_tail();
    ASSERT_EQ(g.nodes().size(), 5U);
    EXPECT_EQ(g.nodes()[4], (Node{3, 0}));
    EXPECT_TRUE(g.has_edge(3, 1));
    EXPECT_FALSE(g.has_edge(1, 3)) << "edges keep the orientation they were added with";
    EXPECT_EQ(g.edges()[3], (Edge{3, 1, 1}));
}

TEST(MinimumSpanningTree, AcceptsEdgesByWeightKeepingIndicesAndOrientation) {
    const Graph g = square_with_tail();
    const Graph tree = graph::minimum_spanning_tree(g);
    EXPECT_EQ(tree.nodes(), g.nodes());
    // Weight 1 in the order added: 0-1, 0-2, 3->1 accepted; 2-3 closes a cycle. Then 1-4.
    const std::vector<Edge> expected = {{0, 1, 1}, {0, 2, 1}, {3, 1, 1}, {1, 4, 4}};
    EXPECT_EQ(tree.edges(), expected);
}

TEST(MinimumSpanningTree, EqualWeightsGiveATreeInAddedOrder) {
    Graph triangle;
    for (std::uint64_t i = 0; i < 3; ++i) {
        triangle.add_node({i, 0});
    }
    triangle.add_edge(1, 2, 4);
    triangle.add_edge(0, 2, 4);
    triangle.add_edge(0, 1, 4);
    const Graph tree = graph::minimum_spanning_tree(triangle);
    const std::vector<Edge> expected = {{1, 2, 4}, {0, 2, 4}};
    EXPECT_EQ(tree.edges(), expected);
}

TEST(MinimumSpanningTree, ManyEqualWeightsKeepTheirAddedOrder) {
    // Every pair of eight nodes at weight 1: the first edge to each new node wins, which
    // is the star around node 0 as long as equal weights are taken in the order added.
    Graph complete;
    for (std::uint64_t i = 0; i < 8; ++i) {
        complete.add_node({i, 0});
    }
    for (std::size_t a = 0; a < 8; ++a) {
        for (std::size_t b = a + 1; b < 8; ++b) {
            complete.add_edge(a, b, 1);
        }
    }
    complete.add_edge(7, 6, 0);  // lighter, so it comes first
    const Graph tree = graph::minimum_spanning_tree(complete);
    std::vector<Edge> expected = {{7, 6, 0}};
    for (std::size_t b = 1; b < 7; ++b) {
        expected.push_back({0, b, 1});
    }
    EXPECT_EQ(tree.edges(), expected);
}

TEST(MinimumSpanningTree, EdgeCases) {
    struct Case {
        const char* name;
        Graph graph;
        std::size_t tree_edges;
    };
    Graph empty;
    Graph single;
    single.add_node({2, 3});
    Graph two_pieces;  // 0-1 and 2-3, nothing between
    for (std::uint64_t i = 0; i < 4; ++i) {
        two_pieces.add_node({i, i});
    }
    two_pieces.add_edge(0, 1, 9);
    two_pieces.add_edge(3, 2, 1);
    Graph loop_and_double;  // a self-loop and a doubled edge are never both taken
    loop_and_double.add_node({0, 0});
    loop_and_double.add_node({0, 1});
    loop_and_double.add_edge(0, 0, 1);
    loop_and_double.add_edge(0, 1, 4);
    loop_and_double.add_edge(1, 0, 4);
    const Case cases[] = {
        {"no nodes", empty, 0},
        {"one node", single, 0},
        {"two pieces make a forest", two_pieces, 2},
        {"self-loop and doubled edge", loop_and_double, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Graph tree = graph::minimum_spanning_tree(c.graph);
        EXPECT_EQ(tree.nodes(), c.graph.nodes());
        EXPECT_EQ(tree.edges().size(), c.tree_edges);
    }
}

// Smallest total weight over every subset of n - 1 edges that joins all n nodes.
std::uint64_t brute_force_minimum(const Graph& g) {
    const std::size_t n = g.nodes().size();
    const auto& edges = g.edges();
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (std::uint32_t mask = 0; mask < (1U << edges.size()); ++mask) {
        if (static_cast<std::size_t>(__builtin_popcount(mask)) != n - 1) {
            continue;
        }
        std::vector<Edge> chosen;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if ((mask >> i) & 1U) {
                chosen.push_back(edges[i]);
            }
        }
        if (pieces(n, chosen) == 1) {
            best = std::min(best, total_weight(chosen));
        }
    }
    return best;
}

TEST(MinimumSpanningTree, MatchesBruteForceOnRandomSmallGraphs) {
    const std::uint64_t squares[] = {1, 4, 9, 16};
    for (std::uint64_t seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        random::Rng rng(seed);
        Graph g;
        const std::uint64_t n = rng.uniform_inclusive(2, 6);
        for (std::uint64_t i = 0; i < n; ++i) {
            g.add_node({i, 0});
        }
        // A path keeps it connected; then a few random extra edges, some of equal weight.
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint64_t weight = squares[rng.uniform_below(4)];
            g.add_edge(i - 1, i, weight);
        }
        const std::uint64_t extra = rng.uniform_inclusive(0, 6);
        for (std::uint64_t i = 0; i < extra; ++i) {
            const auto a = static_cast<std::size_t>(rng.uniform_below(n));
            const auto b = static_cast<std::size_t>(rng.uniform_below(n));
            const std::uint64_t weight = squares[rng.uniform_below(4)];
            g.add_edge(a, b, weight);
        }
        const Graph tree = graph::minimum_spanning_tree(g);
        ASSERT_EQ(tree.edges().size(), n - 1);
        EXPECT_EQ(pieces(n, tree.edges()), 1U);
        EXPECT_EQ(total_weight(tree.edges()), brute_force_minimum(g));
        for (const Edge& edge : tree.edges()) {
            EXPECT_TRUE(g.has_edge(edge.source, edge.target)) << "orientation kept";
        }
    }
}

TEST(GraphDeathTest, AnEdgeToAMissingNodeStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Graph g;
    g.add_node({0, 0});
    EXPECT_EXIT(g.add_edge(0, 1, 1), testing::ExitedWithCode(101), "graph edge to a missing node!");
}

}  // namespace
}  // namespace kelvorn
