#include "nesting/collision/probs/spp/io/SPImportExport.h"

#include "../SppTestSupport.h"

#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/probs/spp/util/Assertions.h"
#include "nesting/collision/util/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

using namespace SppTest;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::io::ext_repr::ExtLayout;
using quorrin::io::ext_repr::ExtPlacedItem;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::io::export_solution;
using quorrin::probs::spp::io::import_instance;
using quorrin::probs::spp::io::import_solution;
using quorrin::probs::spp::io::ext_repr::ExtSPSolution;

TEST(SPImportExportTest, ItemsAreOrderedByIdAndStripIsSizedByArea)
{
    const SPInstance instance = importOrFail(
        instanceOf({ rectangleItem(2, 1, 0, 0, 3, 3), rectangleItem(0, 1, 0, 0, 1, 1),
                     rectangleItem(1, 1, 0, 0, 2, 2) },
                   7.0f));
    ASSERT_EQ(instance.items().size(), 3u);
    for (std::uint64_t id = 0; id < 3; ++id) {
        EXPECT_EQ(instance.items()[id].first.id, id);
        EXPECT_FLOAT_EQ(instance.items()[id].first.original_shape->shape.area(),
                        float((id + 1) * (id + 1)));
    }

    const SPInstance single
        = importOrFail(instanceOf({ rectangleItem(0, 2, 0, 0, 10, 5) }, 5.0f), importer(0.5f));
    EXPECT_EQ(single.strip().fixed_height, 5.0f);
    EXPECT_EQ(single.strip().width, 20.0f);
    // The strip is only ever shrunk by the offset.
    EXPECT_EQ(single.strip().shape_modify_config.offset, 0.5f);
    EXPECT_FALSE(single.strip().shape_modify_config.simplify_tolerance.has_value());
}

TEST(SPImportExportTest, BadInstancesAreRefusedWithExactTexts)
{
    auto invalidItem = rectangleItem(1, 1, 0, 0, 0, 5);
    struct Case {
        const char *name;
        ExtSPInstance instance;
        std::string message;
    } cases[] = {
        { "zero demand leaves a gap at the start",
          instanceOf({ rectangleItem(0, 0, 0, 0, 1, 1), rectangleItem(1, 1, 0, 0, 1, 1) }, 5),
          "All items should have consecutive IDs starting from 0. IDs: [1]" },
        { "zero demand leaves a gap in the middle",
          instanceOf({ rectangleItem(0, 1, 0, 0, 1, 1), rectangleItem(1, 0, 0, 0, 1, 1),
                       rectangleItem(2, 1, 0, 0, 1, 1) },
                     5),
          "All items should have consecutive IDs starting from 0. IDs: [0, 2]" },
        { "duplicate ids",
          instanceOf({ rectangleItem(0, 1, 0, 0, 1, 1), rectangleItem(0, 1, 0, 0, 1, 1) }, 5),
          "All items should have consecutive IDs starting from 0. IDs: [0, 0]" },
        { "all demands zero", instanceOf({ rectangleItem(0, 0, 0, 0, 1, 1) }, 5),
          "ExtSPInstance must have at least one item with positive demand" },
        { "no items", instanceOf({}, 5),
          "ExtSPInstance must have at least one item with positive demand" },
        { "zero height", instanceOf({ rectangleItem(0, 1, 0, 0, 1, 1) }, 0),
          "strip height must be positive" },
        { "NaN height", instanceOf({ rectangleItem(0, 1, 0, 0, 1, 1) }, NAN),
          "strip height must be positive" },
        { "an invalid item comes before the height",
          instanceOf({ rectangleItem(0, 1, 0, 0, 1, 1), invalidItem }, 0),
          "invalid rectangle, x_min: 0, x_max: 0, y_min: 0, y_max: 5" },
        { "multipolygon item",
          [] {
              auto item = rectangleItem(0, 1, 0, 0, 1, 1);
              item.base.shape = quorrin::io::ext_repr::ExtMultiPolygon {};
              return instanceOf({ item }, 5);
          }(),
          "No support for multipolygons yet" },
        { "min_quality of 10 names the item",
          [] {
              auto item = rectangleItem(0, 1, 0, 0, 1, 1);
              item.base.min_quality = 10;
              return instanceOf({ item }, 5);
          }(),
          "item 0: min_quality 10 must be below 10" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = import_instance(importer(), c.instance);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.message);
        ++ran;
    }
    EXPECT_EQ(ran, 10);
}

TEST(SPImportExportTest, ExportUndoesTheCentring)
{
    const SPInstance instance
        = importOrFail(instanceOf({ rectangleItem(0, 1, 100, 50, 10, 4) }, 10.0f));
    SPProblem problem(instance);
    problem.change_strip_width(50.0f);
    problem.place_item({ 0, DTransformation::empty() });
    const auto epoch = quorrin::util::clock::now();
    auto solution = problem.save();
    solution.timestamp = epoch + std::chrono::milliseconds(2900);

    const ExtSPSolution out = export_solution(instance, solution, epoch);
    ASSERT_EQ(out.layout.placed_items.size(), 1u);
    const auto &t = out.layout.placed_items[0].transformation;
    EXPECT_EQ(t.rotation, 0.0f);
    EXPECT_EQ(t.translation.first, -105.0f);
    EXPECT_EQ(t.translation.second, -52.0f);
    EXPECT_EQ(out.run_time_sec, 2u);
    EXPECT_EQ(out.strip_width, 50.0f);
    EXPECT_EQ(out.layout.container_id, std::bit_cast<std::uint32_t>(50.0f));
    EXPECT_FLOAT_EQ(out.density, 40.0f / 500.0f);
    EXPECT_EQ(out.layout.density, out.density);

    solution.timestamp = epoch - std::chrono::seconds(1);
    EXPECT_EQ(export_solution(instance, solution, epoch).run_time_sec, 0u);

    SPProblem empty(instance);
    const ExtSPSolution none = export_solution(instance, empty.save(), epoch);
    EXPECT_TRUE(none.layout.placed_items.empty());
    EXPECT_EQ(none.density, 0.0f);
}

TEST(SPImportExportTest, ImportOfAnExportRestoresEveryPlacement)
{
    std::mt19937 rng(7);
    std::vector<ExtItem> items;
    for (std::uint64_t id = 0; id < 4; ++id) {
        // Rings away from the origin, so the centring matters.
        std::vector<ExtPoint> ring;
        for (auto p : CollisionTest::star(rng, 7, 2.0f, 5.0f))
            ring.push_back({ p.x + 40.0f, p.y - 17.0f });
        items.push_back(polygonItem(id, 3, std::move(ring)));
    }
    const SPInstance instance = importOrFail(instanceOf(items, 40.0f));
    SPProblem problem(instance);
    problem.change_strip_width(120.0f);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), x(5, 115), y(5, 35);
    for (std::uint64_t id = 0; id < 4; ++id) {
        for (int copy = 0; copy < 3; ++copy)
            problem.place_item({ id, DTransformation::make(angle(rng), { x(rng), y(rng) }) });
    }
    const auto saved = problem.save();
    const auto epoch = quorrin::util::clock::now();
    const ExtSPSolution out = export_solution(instance, saved, epoch);

    auto back = import_solution(instance, out);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(back.value().strip.width, 120.0f);
    std::vector<quorrin::entities::PlacedItem> original, restored;
    saved.layout_snapshot.placed_items.for_each(
        [&](auto, const auto &p) { original.push_back(p); });
    back.value().layout_snapshot.placed_items.for_each(
        [&](auto, const auto &p) { restored.push_back(p); });
    ASSERT_EQ(restored.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restored[i].item_id, original[i].item_id);
        const auto a = original[i].shape->points();
        const auto b = restored[i].shape->points();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(a[k].x, b[k].x, 1e-3f);
            EXPECT_NEAR(a[k].y, b[k].y, 1e-3f);
        }
    }
    EXPECT_NEAR(back.value().density(instance), saved.density(instance), 1e-6f);
}

TEST(SPImportExportTest, ImportSolutionRefusesBadRecords)
{
    const SPInstance instance
        = importOrFail(instanceOf({ rectangleItem(0, 2, 0, 0, 4, 2) }, 10.0f));
    auto withPlacements = [](float width, std::vector<ExtPlacedItem> placed) {
        ExtSPSolution solution;
        solution.strip_width = width;
        solution.layout = ExtLayout { 0, std::move(placed), 0.0f };
        return solution;
    };
    const ExtPlacedItem ok { 0, { 0.0f, { 5.0f, 5.0f } } };
    struct Case {
        const char *name;
        ExtSPSolution solution;
        const char *message;
    } cases[] = {
        { "zero width", withPlacements(0.0f, {}), "strip width must be positive" },
        { "NaN width", withPlacements(NAN, {}), "strip width must be positive" },
        { "infinite width", withPlacements(INFINITY, {}), "strip width must be finite" },
        { "unknown item", withPlacements(10, { { 1, { 0, { 1, 1 } } } }), "unknown item id 1" },
        { "NaN rotation", withPlacements(10, { { 0, { NAN, { 1, 1 } } } }), "rotation is NaN" },
        { "NaN x", withPlacements(10, { { 0, { 0, { NAN, 1 } } } }), "translation.0 is NaN" },
        { "infinite y", withPlacements(10, { { 0, { 0, { 1, INFINITY } } } }),
          "translation.1 is not finite" },
        { "more copies than the demand", withPlacements(10, { ok, ok, ok }),
          "item 0 is placed more often than its demand of 2" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = import_solution(instance, c.solution);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.message);
        ++ran;
    }
    EXPECT_EQ(ran, 8);
    EXPECT_TRUE(import_solution(instance, withPlacements(10, { ok, ok })).ok());
}

TEST(SPImportExportTest, ImportRunsOnTheCallersPoolAndHandsBackTaskFailures)
{
    std::vector<ExtItem> items;
    for (std::uint64_t id = 0; id < 40; ++id)
        items.push_back(rectangleItem(39 - id, 1, float(id), 0, 1.0f + id % 3, 2));
    const ExtSPInstance ext = instanceOf(items, 10.0f);
    quorrin::util::ThreadPool one(1), four(4);
    auto importWith = [&](quorrin::util::ThreadPool &pool) {
        quorrin::util::ThreadPool::Scope scope(pool);
        return importOrFail(ext);
    };
    const SPInstance a = importWith(one);
    const SPInstance b = importWith(four);
    ASSERT_EQ(a.items().size(), b.items().size());
    for (std::size_t i = 0; i < a.items().size(); ++i)
        EXPECT_EQ(a.items()[i].first.shape->points(), b.items()[i].first.shape->points());
    EXPECT_EQ(a.strip(), b.strip());

    // The first failing item in input order is reported, whatever the timing.
    items[5].base.shape = ExtRectangle { 0, 0, -1, 1 };
    items[30].base.shape = quorrin::io::ext_repr::ExtMultiPolygon {};
    quorrin::util::ThreadPool::Scope scope(four);
    auto failed = import_instance(importer(), instanceOf(items, 10.0f));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text().rfind("invalid rectangle", 0), 0u) << failed.error().text();
}
