#include "world/ordered_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/name_map.h"

namespace {

struct Rec {
    int key;
    int tag;
};

std::vector<int> tags(OrderedList<Rec>& list) {
    std::vector<int> out;
    for (const Rec& r : list.items()) out.push_back(r.tag);
    return out;
}

OrderedList<Rec> make(std::initializer_list<int> tagsIn) {
    OrderedList<Rec> list;
    for (int t : tagsIn) list.add() = {0, t};  // each add goes after the previous one
    return list;
}

TEST(OrderedList, AddInsertsZeroedAfterCurrentOrAtFront) {
    OrderedList<Rec> list;
    Rec& a = list.add();
    EXPECT_EQ(a.key, 0);
    EXPECT_EQ(a.tag, 0);
    a.tag = 1;
    list.add().tag = 2;
    EXPECT_EQ(tags(list), (std::vector<int>{1, 2}));

    list.select(0);
    list.add().tag = 3;  // after element 0, and current
    EXPECT_EQ(tags(list), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(list.current()->tag, 3);

    // With no current element (first one deleted) the next add goes to the front.
    list.select(0);
    list.remove_current();
    EXPECT_EQ(list.current(), nullptr);
    list.add().tag = 4;
    EXPECT_EQ(tags(list), (std::vector<int>{4, 3, 2}));
}

TEST(OrderedList, DeletingDuringIterationSkipsNothing) {
    // Delete every even tag while iterating, including the first and the last element.
    auto list = make({2, 1, 4, 4, 3, 6});
    std::vector<int> visited;
    for (Rec* r = list.begin(); r; r = list.next()) {
        visited.push_back(r->tag);
        if (r->tag % 2 == 0) list.remove_current();
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 1, 4, 4, 3, 6}));
    EXPECT_EQ(tags(list), (std::vector<int>{1, 3}));
    // Deleting the last element left its predecessor current.
    EXPECT_EQ(list.current()->tag, 3);
}

TEST(OrderedList, FinishedIterationLeavesLastCurrentAndAddAppends) {
    auto list = make({1, 2, 3});
    int n = 0;
    for (Rec* r = list.begin(); r; r = list.next()) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(list.current()->tag, 3);
    list.add().tag = 9;
    EXPECT_EQ(tags(list), (std::vector<int>{1, 2, 3, 9}));

    // An iteration stopped early leaves its stopping element current for the next add.
    for (Rec* r = list.begin(); r; r = list.next()) {
        if (r->tag == 2) break;
    }
    list.add().tag = 7;
    EXPECT_EQ(tags(list), (std::vector<int>{1, 2, 7, 3, 9}));
}

TEST(OrderedList, FirstLastSelectClearAndEmptyList) {
    OrderedList<Rec> list;
    EXPECT_EQ(list.begin(), nullptr);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    list.remove_current();  // nothing to delete
    EXPECT_EQ(list.count(), 0);

    list = make({5, 6, 7});
    EXPECT_EQ(list.first()->tag, 5);
    EXPECT_EQ(list.last()->tag, 7);
    EXPECT_EQ(list.select(1)->tag, 6);
    EXPECT_EQ(list.select(3), nullptr);
    EXPECT_EQ(list.select(-1), nullptr);
    EXPECT_EQ(list.current()->tag, 6);  // a failed select keeps the current element
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.current(), nullptr);
}

TEST(OrderedList, SortIsStableBothWays) {
    OrderedList<Rec> list;
    for (auto [k, t] : {std::pair{3, 1}, {1, 2}, {3, 3}, {2, 4}, {1, 5}}) list.add() = {k, t};
    list.sort_by([](const Rec& r) { return r.key; });
    EXPECT_EQ(tags(list), (std::vector<int>{2, 5, 4, 1, 3}));
    list.sort_by([](const Rec& r) { return r.key; }, true);
    EXPECT_EQ(tags(list), (std::vector<int>{1, 3, 4, 2, 5}));
}

TEST(NameMap, LowerCaseKeysInsertResetsMissingReadAddsNothing) {
    NameMap<Rec> map;
    Rec& a = map.insert("Bird");
    a.tag = 7;
    EXPECT_EQ(map.current(), &a);
    EXPECT_EQ(map.get("BIRD").tag, 7);
    ASSERT_NE(map.find("bird"), nullptr);
    EXPECT_EQ(map.find("bird")->tag, 7);

    // A missing key reads as zero and is not added.
    EXPECT_EQ(map.get("cloud").tag, 0);
    EXPECT_EQ(map.find("cloud"), nullptr);
    EXPECT_EQ(map.count(), 1);

    // Inserting an existing key resets its value in place: references stay valid.
    const Rec* before = map.find("bird");
    for (int i = 0; i < 600; ++i) {
        std::string key = "n";
        key += std::to_string(i);
        map.insert(key).tag = i;
    }
    Rec& again = map.insert("bIRD");
    EXPECT_EQ(&again, before);
    EXPECT_EQ(again.tag, 0);
    EXPECT_EQ(map.count(), 601);
    EXPECT_EQ(map.get("n599").tag, 599);
}

}  // namespace
