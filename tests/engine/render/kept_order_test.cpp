// KeptOrder: the order kept from last frame, fixed by an insertion pass, must be
// exactly the order a fresh sort gives, whatever changed in between.
#include "engine/render/kept_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// A draw's sort key as the renderer's is built: a few coarse fields (look, mesh,
// layer), many items sharing them, ties broken by index.
struct Item {
  // Fields compare in the order declared, smaller first. Plain ints allow negative values, so a
  // look of -1 sorts ahead of the whole grid.
  int look = 0;
  int mesh = 0;
  int layer = 0;
};

// The reference result. Breaking ties by index leaves no two entries equal, so the order is unique
// and can be compared element by element even though std::sort is not stable.
std::vector<std::uint32_t> freshOrder(const std::vector<Item>& items) {
  std::vector<std::uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Item &x = items[a], &y = items[b];
    if (x.look != y.look) return x.look < y.look;
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    if (x.layer != y.layer) return x.layer < y.layer;
    return a < b;
  });
  return order;
}

// Must compare exactly as freshOrder does, or the tests would report differences that come from
// the comparator. The lambda refers to the caller's items, so it is valid only during this call.
void sortKept(eng::KeptOrder& kept, const std::vector<Item>& items) {
  kept.sort(items.size(), [&](std::uint32_t a, std::uint32_t b) {
    const Item &x = items[a], &y = items[b];
    if (x.look != y.look) return x.look < y.look;
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    if (x.layer != y.layer) return x.layer < y.layer;
    return a < b;
  });
}

// Mesh follows from look here: item 13 gets look 5 and mesh 1, as does every item of look 5. Each
// look is thus one run in index order, until a test changes an item.
std::vector<Item> grid(int count) {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) items.push_back({i % 8, i % 4, 0});
  return items;
}

struct Change {
  std::string name;
  std::function<void(std::vector<Item>&, std::mt19937&)> apply;
  bool sameCount;  // the kept order is a start for the pass (or a fresh sort is due)
};

TEST(KeptOrder, AfterEachChangeTheKeptOrderIsTheFreshSortsOrder) {
  const auto pick = [](std::vector<Item>& items, std::mt19937& rng) -> Item& {
    // The distribution includes both ends, hence the - 1; items must not be empty. Repeated picks
    // may hit the same item.
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
  };
  const std::vector<Change> changes = {
      {"nothing", [](std::vector<Item>&, std::mt19937&) {}, true},
      {"one mesh (a level of detail)", [&](auto& items, auto& rng) { pick(items, rng).mesh = 9; }, true},
      {"forty meshes",
       [&](auto& items, auto& rng) {
         // Meshes 4 to 6 are not in the grid, so a picked item leaves its place and goes behind
         // the untouched ones of its look.
         for (int k = 0; k < 40; ++k) pick(items, rng).mesh = k % 3 + 4;
       },
       true},
      {"one look (a material)", [&](auto& items, auto& rng) { pick(items, rng).look = -1; }, true},
      {"one layer", [&](auto& items, auto& rng) { pick(items, rng).layer = 3; }, true},
      {"one added at the end",
       [](auto& items, auto&) {
         // Ties with the look 0 items and has the highest index, so it lands mid-order: at
         // position 38 of the first frame's 301.
         items.push_back({0, 0, 0});
       },
       false},
      {"one added first",
       [](auto& items, auto&) {
         // Every older item's index goes up by one, while the new index 0 sorts last.
         items.insert(items.begin(), Item{7, 3, 1});
       },
       false},
      {"one removed", [](auto& items, auto&) { items.erase(items.begin() + 5); }, false},
      {"one removed and one added: same count, other items at each index",
       [](auto& items, auto&) {
         // Items from index 3 on shift down by one, so kept indices name other items although the
         // count stays 300.
         items.erase(items.begin() + 2);
         items.push_back({1, 1, 0});
       },
       true},
      {"everything swapped for another scene of the same size",
       [](auto& items, auto& rng) {
         for (Item& it : items) it = {static_cast<int>(rng() % 5), static_cast<int>(rng() % 7), 0};
       },
       true},
      {"all reversed",
       [](auto& items, auto&) {
         // Looks run 0, -1, -2 and so on, so the highest index comes first. Later frames set the
         // same values again.
         for (std::size_t i = 0; i < items.size(); ++i) items[i].look = -static_cast<int>(i);
       },
       true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Seeded anew for each change, so a case gives the same items whichever cases ran before it.
    std::mt19937 rng(7);
    std::vector<Item> items = grid(300);
    eng::KeptOrder kept;
    sortKept(kept, items);
    ASSERT_EQ(kept.order(), freshOrder(items));
    EXPECT_FALSE(kept.reused());  // nothing kept yet
    // Several frames of the same change: each starts from the one before.
    for (int frame = 0; frame < 3; ++frame) {
      const std::size_t before = items.size();
      change.apply(items, rng);
      sortKept(kept, items);
      ASSERT_EQ(kept.order(), freshOrder(items)) << "frame " << frame;
      // With an equal count either path is allowed, so only the order is checked.
      if (!change.sameCount || items.size() != before) EXPECT_FALSE(kept.reused());
    }
  }
}

TEST(KeptOrder, AnUnchangedOrderIsReusedWithoutMovesAndAFewChangesMoveLittle) {
  std::vector<Item> items = grid(4800);
  eng::KeptOrder kept;
  sortKept(kept, items);
  sortKept(kept, items);
  EXPECT_TRUE(kept.reused());
  EXPECT_EQ(kept.moves(), 0u);
  // Item 100 has look 4 and mesh 0, like its whole run of 600. It is 13th there and must go last,
  // passing 587 items, far fewer than 4800.
  items[100].mesh = 2;  // one item changes its mesh within its look
  sortKept(kept, items);
  EXPECT_TRUE(kept.reused());
  EXPECT_GT(kept.moves(), 0u);
  EXPECT_LT(kept.moves(), items.size());
  EXPECT_EQ(kept.order(), freshOrder(items));
}

TEST(KeptOrder, AnOrderTooFarOffIsSortedAfreshAndEmptyAndSingleItemsWork) {
  std::vector<Item> items = grid(2000);
  eng::KeptOrder kept;
  sortKept(kept, items);
  // The kept order has indices rising within each look, and now they must fall throughout: over a
  // million pairs are the wrong way round.
  for (std::size_t i = 0; i < items.size(); ++i) items[i].look = -static_cast<int>(i);
  sortKept(kept, items);
  EXPECT_FALSE(kept.reused()) << "a reversed order is past the pass's budget";
  EXPECT_EQ(kept.order(), freshOrder(items));

  // Goes from 2000 items straight to none, so no old index may remain.
  sortKept(kept, {});
  EXPECT_TRUE(kept.order().empty());
  sortKept(kept, {Item{}});
  EXPECT_EQ(kept.order(), std::vector<std::uint32_t>{0});
}

}  // namespace
