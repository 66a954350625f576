/*
 * Checks component ownership. Owners list their components and find them by name, and announce
 * insertions and removals to the other components. They free what they own, last-first, when they
 * go, and pass on load, design and destroy states. TComponentProbe writes each Notification and
 * its own destruction into the shared journal, so each test compares the order of those events as
 * a list after clearing it. Name rules, free-notification links and Assign's fallback to the
 * source's AssignTo are checked too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Classes.h"

namespace {
// Shared by every test in this file; each one clears it before the part it checks.
std::vector<AnsiString> journal;

// Records what it is told and when it goes.
class TComponentProbe : public TComponent {
public:
    VZ_CLASS(TComponentProbe, TComponent)
    explicit TComponentProbe(TComponent* owner, const char* name = "") : TComponent(owner) { SetName(name); }
    // Logged in the probe's own destructor body, which runs before the base destructor sends the
    // removal notices.
    ~TComponentProbe() override { journal.push_back("free " + Name()); }
    void Notification(TComponent* component, TOperation operation) override {
        journal.push_back(Name() + (operation == opInsert ? " insert " : " remove ") + component->Name());
        TComponent::Notification(component, operation);
    }
    // Reads csLoading before the base Loaded clears it.
    void Loaded() override {
        wasLoading = HasState(csLoading);
        TComponent::Loaded();
    }
    bool wasLoading = false;
};
} // namespace

TEST(CoreComponent, OwnerFreesItsComponentsLastFirstAndTellsTheRest) {
    journal.clear();
    {
        auto owner = std::make_unique<TComponentProbe>(nullptr, "Owner");
        new TComponentProbe(owner.get(), "A");
        auto* b = new TComponentProbe(owner.get(), "B");
        new TComponentProbe(b, "B1");
        EXPECT_EQ(2, owner->ComponentCount());
        EXPECT_EQ(b, owner->Components(1));
        EXPECT_EQ(1, b->ComponentIndex());
        // FindComponent ignores case and searches only directly owned components. An empty name
        // finds nothing.
        EXPECT_EQ(b, owner->FindComponent("b"));
        EXPECT_EQ(nullptr, owner->FindComponent("B1")); // only directly owned ones
        EXPECT_EQ(nullptr, owner->FindComponent(""));
        // Insertions were announced to the owner and passed on to the owned ones.
        EXPECT_EQ((std::vector<AnsiString>{"Owner insert ", "Owner insert ", "A insert ", "B insert "}),
                  journal);
        journal.clear();
    }
    // The owner's own destructor body first; then its components last-first, each taken out and
    // announced to the rest before it goes, with what it owns. Objects in their destructor no
    // longer reach their own overrides.
    EXPECT_EQ((std::vector<AnsiString>{"free Owner", "A remove B", "free B", "free B1", "free A"}), journal);
}

TEST(CoreComponent, DeletingAnOwnedComponentTakesItOutOfItsOwner) {
    journal.clear();
    TComponentProbe owner(nullptr, "Owner");
    auto* a = new TComponentProbe(&owner, "A");
    new TComponentProbe(&owner, "B");
    journal.clear();
    // Deleting an owned component removes it from its owner, and the owner and its remaining
    // components are told.
    delete a;
    EXPECT_EQ((std::vector<AnsiString>{"free A", "Owner remove A", "B remove A"}), journal);
    EXPECT_EQ(1, owner.ComponentCount());
    EXPECT_EQ(nullptr, owner.FindComponent("A"));

    // Moving a component to another owner.
    TComponentProbe other(nullptr, "Other");
    TComponent* b = owner.Components(0);
    // Inserting into another owner first takes the component out of its old one.
    other.InsertComponent(b);
    EXPECT_EQ(0, owner.ComponentCount());
    EXPECT_EQ(&other, b->Owner());
    owner.InsertComponent(b);
    // RemoveComponent leaves it with no owner, so it must be deleted here.
    owner.RemoveComponent(b);
    EXPECT_EQ(nullptr, b->Owner());
    delete b;
}

TEST(CoreComponent, FreeNotificationTellsSubscribersBeforeTheComponentGoes) {
    journal.clear();
    TComponentProbe formA(nullptr, "FormA");
    TComponentProbe formB(nullptr, "FormB");
    auto* source = new TComponentProbe(&formA, "Source");
    auto* link1 = new TComponentProbe(&formB, "Link1");
    auto* link2 = new TComponentProbe(&formB, "Link2");
    // Both links are subscribed to Source and live on another form, so only the subscription tells
    // them.
    source->FreeNotification(link1);
    source->FreeNotification(link2);
    journal.clear();
    delete source;
    // Its destructor body, then the subscribers last-first, then the owner and its other components.
    EXPECT_EQ((std::vector<AnsiString>{"free Source", "Link2 remove Source", "Link1 remove Source",
                                       "FormA remove Source"}),
              journal);

    // The subscription runs both ways, and a removed one is not told.
    auto* source2 = new TComponentProbe(&formA, "Source2");
    source2->FreeNotification(link1);
    source2->FreeNotification(link2);
    source2->RemoveFreeNotification(link2);
    journal.clear();
    // Link1 was subscribed to Source2, so Source2 hears of Link1's going. Link2 hears of it as a
    // fellow component of FormB.
    delete link1;
    EXPECT_EQ((std::vector<AnsiString>{"free Link1", "Source2 remove Link1", "FormB remove Link1",
                                       "Link2 remove Link1"}),
              journal);
    journal.clear();
    delete source2;
    // Link2's subscription was removed, so deleting Source2 tells only its owner.
    EXPECT_EQ((std::vector<AnsiString>{"free Source2", "FormA remove Source2"}), journal);
    EXPECT_EQ(link2, formB.FindComponent("Link2"));
}

TEST(CoreComponent, NamesAreValidatedAndUniqueWithinTheOwner) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Edit1");
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"edit1", "A component named edit1 already exists"},
        {"1Edit", "'1Edit' is not a valid component name"},
        {"Edit 2", "'Edit 2' is not a valid component name"},
        {"编辑", "'编辑' is not a valid component name"},
        {"_Edit2", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        try {
            b->SetName(c.name);
            EXPECT_EQ(nullptr, c.error) << c.name;
            EXPECT_EQ(c.name, b->Name());
        } catch (const EComponentError& e) {
            ASSERT_NE(nullptr, c.error) << c.name;
            EXPECT_EQ(c.error, e.Message());
        }
    }
    // Changing only the case of its own name does not clash with itself.
    a->SetName("EDIT1"); // a case change of its own name
    EXPECT_EQ("EDIT1", a->Name());
    b->SetName("Dup");
    auto* c = new TComponent(nullptr);
    c->SetName("dup");
    // Inserting a component whose name clashes throws and leaves it without an owner.
    EXPECT_THROW(owner.InsertComponent(c), EComponentError);
    EXPECT_EQ(nullptr, c->Owner());
    delete c;
}

TEST(CoreComponent, StatesForLoadingDesigningAndDestroying) {
    TComponentProbe owner(nullptr, "Owner");
    auto* child = new TComponentProbe(&owner, "Child");
    // BeginLoading sets csLoading until Loaded runs.
    child->BeginLoading();
    EXPECT_TRUE(child->HasState(csLoading));
    child->Loaded();
    EXPECT_TRUE(child->wasLoading);
    EXPECT_FALSE(child->HasState(csLoading));

    owner.SetDesigning(true);
    EXPECT_TRUE(child->HasState(csDesigning));
    auto* late = new TComponent(&owner);
    // A component created under a designing owner takes csDesigning at once.
    EXPECT_TRUE(late->HasState(csDesigning)); // inherits the owner's design state

    struct TWatch : TComponent {
        using TComponent::TComponent;
        // Stores through the reference whether csDestroying was already set when its owner freed
        // it.
        ~TWatch() override { destroyingSeen = HasState(csDestroying); }
        bool& destroyingSeen;
        TWatch(TComponent* o, bool& seen) : TComponent(o), destroyingSeen(seen) {}
    };
    bool seen = false;
    {
        TComponent parent(nullptr);
        new TWatch(&parent, seen);
    }
    // The owner marks every owned component destroying before freeing any of them.
    EXPECT_TRUE(seen); // owned components are marked before any of them goes
}

TEST(CoreComponent, AssignFallsBackToTheSourcesAssignTo) {
    struct TTarget : TPersistent {
        VZ_CLASS(TTarget, TPersistent)
        int value = 0;
    };
    struct TSource : TPersistent {
        VZ_CLASS(TSource, TPersistent)
        void AssignTo(TPersistent* dest) override {
            if (auto* t = dynamic_cast<TTarget*>(dest))
                t->value = 7;
            else
                TPersistent::AssignTo(dest);
        }
    };
    TTarget target;
    TSource source;
    // TTarget has no AssignTo of its own, so Assign falls back to the source's AssignTo, which
    // sets value to 7.
    target.Assign(&source);
    EXPECT_EQ(7, target.value);
    try {
        // TTarget has no AssignTo and TSource's Assign does not accept it, so the base throws
        // EConvertError naming both classes.
        source.Assign(&target);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ("Cannot assign a TTarget to a TSource", e.Message());
    }
}
