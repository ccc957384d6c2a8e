#include "core/List.h"
#include "core/MinList.h"
#include "core/Node.h"

#include "TestSupport.h"

#include <cstring>
#include <vector>

namespace {

// Counts its own destruction, so tests can see who deleted what.
class MinListTestNode : public MinNode {
public:
    explicit MinListTestNode(int *deaths)
        : m_deaths(deaths)
    {
    }
    ~MinListTestNode() override { ++*m_deaths; }

private:
    int *m_deaths;
};

// Walks the list both ways and checks the links agree with head, tail and count.
void expectListConsistent(const MinList &list, const std::vector<MinNode *> &expected)
{
    ASSERT_EQ(list.count, int(expected.size()));
    MinNode *node = list.head;
    for (size_t i = 0; i < expected.size(); ++i, node = node->next) {
        ASSERT_EQ(node, expected[i]) << "forward " << i;
        EXPECT_EQ(node->prev, i == 0 ? nullptr : expected[i - 1]);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(list.tail, expected.empty() ? nullptr : expected.back());
}

} // namespace

TEST(MinListTest, AddNodeLinksAndReturnsTheFollower)
{
    MinList list;
    list.ownsNodes = false;
    MinNode a, b, c, d;

    EXPECT_EQ(list.AddNode(nullptr, &a), nullptr); // empty list: a is head and tail
    expectListConsistent(list, { &a });
    EXPECT_EQ(list.AddNode(list.tail, &b), nullptr); // append
    EXPECT_EQ(list.AddNode(nullptr, &c), &a); // new head returns the old one
    EXPECT_EQ(list.AddNode(&a, &d), &b); // middle returns the follower
    expectListConsistent(list, { &c, &a, &d, &b });
    EXPECT_EQ(list.AddNode(&a, nullptr), nullptr);
    EXPECT_EQ(list.count, 4);

    // A node already linked is refused rather than torn out of its list.
    EXPECT_EQ(list.AddNode(&c, &d), nullptr);
    expectListConsistent(list, { &c, &a, &d, &b });
}

TEST(MinListTest, RemNodeAndLookups)
{
    MinList list;
    list.ownsNodes = false;
    MinNode a, b, c, stranger;
    list.AddNode(nullptr, &a);
    list.AddNode(&a, &b);
    list.AddNode(&b, &c);

    EXPECT_EQ(list.GetNode(0), &a);
    EXPECT_EQ(list.GetNode(2), &c);
    EXPECT_EQ(list.GetNode(3), nullptr);
    EXPECT_EQ(list.Index(&b), 1);
    EXPECT_EQ(list.Index(&stranger), -1);
    EXPECT_EQ(list.Index(nullptr), -1);
    EXPECT_TRUE(list.IsInList(&c));
    EXPECT_FALSE(list.IsInList(&stranger));
    EXPECT_FALSE(list.IsInList(nullptr));

    EXPECT_EQ(list.RemNode(&b), &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    expectListConsistent(list, { &a, &c });
    EXPECT_EQ(list.RemNode(&a), &a);
    expectListConsistent(list, { &c });
    EXPECT_EQ(list.RemNode(&c), &c);
    expectListConsistent(list, {});
    EXPECT_EQ(list.GetNode(0), nullptr);
    EXPECT_EQ(list.RemNode(nullptr), nullptr);

    // Removing a node twice, or one of another list, leaves the count alone.
    list.AddNode(nullptr, &a);
    EXPECT_EQ(list.RemNode(&b), nullptr);
    EXPECT_EQ(list.RemNode(&stranger), nullptr);
    expectListConsistent(list, { &a });
    list.RemNode(&a);
}

TEST(MinListTest, MembershipIsTheListsOwn)
{
    // A sole node has no links at all: only its list can tell it is in.
    MinList first;
    MinList second;
    first.ownsNodes = second.ownsNodes = false;
    MinNode alone, a, b;
    first.AddNode(nullptr, &alone);
    second.AddNode(nullptr, &a);
    second.AddNode(&a, &b);
    EXPECT_TRUE(first.IsInList(&alone));
    EXPECT_FALSE(second.IsInList(&alone));
    EXPECT_TRUE(second.IsInList(&a));
    EXPECT_FALSE(first.IsInList(&b));

    // Another list neither takes it, nor unlinks it, nor inserts after it.
    EXPECT_EQ(second.AddNode(second.tail, &alone), nullptr);
    EXPECT_EQ(second.RemNode(&alone), nullptr);
    MinNode extra;
    EXPECT_EQ(second.AddNode(&alone, &extra), nullptr);
    expectListConsistent(first, { &alone });
    expectListConsistent(second, { &a, &b });
    EXPECT_FALSE(second.IsInList(&extra));

    // Unlinked, it is no list's; then the other list may take it.
    EXPECT_EQ(first.RemNode(&alone), &alone);
    EXPECT_FALSE(first.IsInList(&alone));
    second.AddNode(&a, &alone);
    EXPECT_TRUE(second.IsInList(&alone));
    expectListConsistent(second, { &a, &alone, &b });
    second.RemNode(&a);
    second.RemNode(&alone);
    second.RemNode(&b);
}

TEST(MinListTest, DestructionDeletesOnlyOwnedNodes)
{
    int deaths = 0;
    {
        MinList owning;
        for (int i = 0; i < 3; ++i)
            owning.AddNode(owning.tail, new MinListTestNode(&deaths));
    }
    EXPECT_EQ(deaths, 3);

    deaths = 0;
    MinListTestNode first(&deaths), second(&deaths);
    {
        MinList linking;
        linking.ownsNodes = false;
        linking.AddNode(nullptr, &first);
        linking.AddNode(&first, &second);
    }
    EXPECT_EQ(deaths, 0);
    // The nodes keep their links; they are ours to clean up now.
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.prev, &first);
    first.next = second.prev = nullptr;
}

TEST(MinListTest, CopiedNodesStartUnlinked)
{
    MinList list;
    list.ownsNodes = false;
    MinNode a, b;
    list.AddNode(nullptr, &a);
    list.AddNode(&a, &b);
    const MinNode copy(a);
    EXPECT_EQ(copy.next, nullptr);
    MinNode assigned;
    assigned = b;
    EXPECT_EQ(assigned.prev, nullptr);
    b = MinNode();
    expectListConsistent(list, { &a, &b });
    list.RemNode(&a);
    list.RemNode(&b);
}

TEST(NodeTest, CalculateHash)
{
    struct Case {
        const char *name;
        const char *text;
        uint32_t hash;
    };
    const Case cases[] = {
        { "null", nullptr, 0xFFFFFFFFu },
        { "empty", "", 0xFFFFFFFFu },
        { "a", "a", 64u },
        { "ab", "ab", 2210u },
        { "high byte read unsigned", "\xff", 222u },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalculateHash(c.text), c.hash);
    }
}

TEST(NodeTest, NamesAreOwnedCopies)
{
    char buffer[] = "tool";
    Node node(buffer);
    buffer[0] = 'p';
    EXPECT_STREQ(node.name, "tool");
    EXPECT_EQ(node.hash, CalculateHash("tool"));

    node.SetName("ab\0cd", 5);
    EXPECT_EQ(std::memcmp(node.name, "ab\0cd\0", 6), 0);
    EXPECT_EQ(node.hash, 2210u);

    node.SetName(nullptr, 3);
    EXPECT_EQ(node.name, nullptr);
    EXPECT_EQ(node.hash, 0xFFFFFFFFu);

    node.SetName("self");
    node.SetName(node.name); // its own name: copied before the old one is freed
    EXPECT_STREQ(node.name, "self");

    const Node copy(node);
    EXPECT_NE(copy.name, node.name);
    EXPECT_STREQ(copy.name, "self");
    EXPECT_EQ(copy.hash, node.hash);

    EXPECT_EQ(Node().name, nullptr);
    EXPECT_EQ(Node().hash, 0xFFFFFFFFu);
}

TEST(NodeTest, FindWalksFromTheStartNode)
{
    List list;
    Node *first = new Node("layer");
    Node *other = new Node("tool");
    Node *second = new Node("layer");
    Node *unnamed = new Node();
    list.AddNode(nullptr, first);
    list.AddNode(first, other);
    list.AddNode(other, unnamed);
    list.AddNode(unnamed, second);

    auto *head = static_cast<Node *>(list.head);
    EXPECT_EQ(list.Find("layer", head), first);
    EXPECT_EQ(list.Find("layer", static_cast<Node *>(first->next)), second);
    EXPECT_EQ(list.Find("layer", static_cast<Node *>(second->next)), nullptr);
    EXPECT_EQ(list.Find("tool", second), nullptr);
    EXPECT_EQ(list.Find("tool", head), other);
    EXPECT_EQ(list.Find("lay", head), nullptr);
    EXPECT_EQ(list.Find(nullptr, head), nullptr);
    EXPECT_EQ(list.Find("layer", nullptr), nullptr);
}
