// ZArrayDataBuilder, and ZArrayDataHandle::set, which hands its elements to an output array.
#include "api/Support.h"
#include "dg/Node.h"

#include <OpenZinnor/ZArrayDataBuilder.h>
#include <OpenZinnor/ZArrayDataHandle.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zinnor {

/// The builder's elements, each at a fixed address (handles point into them),
/// in logical-index order.
struct ArrayBuilderElements {
    // Passed to each retainData() and releaseData() call on the elements. It stays null in a
    // builder made without a valid array attribute, and such a builder never gains elements.
    Ref<Attribute> attribute;
    // Sorted by index without duplicates. ensure() searches by halving and addLast() reads the
    // highest index from the back, so both depend on that order.
    std::vector<std::unique_ptr<Element>> elements;

    ArrayBuilderElements() = default;
    ArrayBuilderElements(const ArrayBuilderElements& o) : attribute(o.attribute) {
        for (const auto& e : o.elements) {
            auto copy = std::make_unique<Element>(*e);
            // Copying an Element copies its bytes, including any references in them. Both builders
            // release their data when destroyed, so the copy needs a retain of its own.
            retainData(attribute.get(), copy->data.data());
            elements.push_back(std::move(copy));
        }
    }
    ~ArrayBuilderElements() {
        for (auto& e : elements) releaseData(attribute.get(), e->data.data());
    }

    // Returns the element with this index, or makes one with the attribute's defaults at its
    // sorted place. With elements 2 and 5, index 4 goes between them and index 5 returns the
    // existing one. The attribute must be set, which addElement() checks.
    Element& ensure(unsigned index) {
        auto it = std::lower_bound(
            elements.begin(), elements.end(), index,
            [](const std::unique_ptr<Element>& e, unsigned i) { return e->index < i; });
        if (it != elements.end() && (*it)->index == index) return **it;
        auto e = std::make_unique<Element>();
        e->index = index;
        e->data = attribute->defaults;
        // The defaults' bytes now exist a second time, so whatever they refer to is retained for
        // this element and released when it goes.
        retainData(attribute.get(), e->data.data());
        return **elements.insert(it, std::move(e));
    }
};

}  // namespace zinnor

using namespace zinnor;
using namespace zinnor::api;

namespace {
// Room made up front at most: a size is a hint, never a reason to allocate without bound.
constexpr int kMostReserved = 65536;
}  // namespace

ZArrayDataBuilder::ZArrayDataBuilder() : m_elements(new ArrayBuilderElements) {}

// If the attribute is refused, the builder still exists but has no attribute, so each later
// addElement() fails.
ZArrayDataBuilder::ZArrayDataBuilder(const ZObject& attribute, int initialSize, ZStatus* status)
    : m_elements(new ArrayBuilderElements) {
    Attribute* a = attr(attribute);
    if (!a || !a->isArray()) {
        setStatus(status, ZStatus(ZS::kInvalidParameter, "not an array attribute"));
        return;
    }
    // The layout has to be there before the first element is made, because ensure() copies the
    // attribute's defaults.
    if (!a->laidOut) a->layoutAsRoot();
    m_elements->attribute = a;
    // A hint of -1 reserves nothing and one of 1000000 reserves 65536 places. The vector still
    // grows past that when more elements are added.
    m_elements->elements.reserve(static_cast<size_t>(std::clamp(initialSize, 0, kMostReserved)));
    setStatus(status, ZS::kSuccess);
}

ZArrayDataBuilder::ZArrayDataBuilder(const ZArrayDataBuilder& other)
    : m_elements(new ArrayBuilderElements(*other.m_elements)) {}

ZArrayDataBuilder& ZArrayDataBuilder::operator=(const ZArrayDataBuilder& other) {
    if (this != &other) {
        // The copy is finished before the old elements are deleted, so an exception while copying
        // leaves this builder as it was.
        auto* copy = new ArrayBuilderElements(*other.m_elements);
        delete m_elements;
        m_elements = copy;
    }
    return *this;
}

ZArrayDataBuilder::~ZArrayDataBuilder() {
    delete m_elements;
}

ZObject ZArrayDataBuilder::attribute() const {
    return handleOf(m_elements->attribute.get());
}

// The handle has no node and points straight into the builder's element. Asking for the same index
// again returns a handle onto the same data, with its values kept.
ZDataHandle ZArrayDataBuilder::addElement(unsigned index, ZStatus* status) {
    Attribute* a = m_elements->attribute.get();
    if (!a) {
        setStatus(status, ZStatus(ZS::kFailure, "the builder has no attribute"));
        return ZDataHandle();
    }
    Element& e = m_elements->ensure(index);
    setStatus(status, ZS::kSuccess);
    return ApiAccess::dataHandle(nullptr, a, static_cast<int>(index), e.data.data(), true,
                                 a->reader);
}

ZDataHandle ZArrayDataBuilder::addLast(ZStatus* status) {
    const auto& all = m_elements->elements;
    // One past the highest index, not the count: elements 3 and 7 are followed by 8. An empty
    // builder starts at 0.
    return addElement(all.empty() ? 0u : all.back()->index + 1, status);
}

ZStatus ZArrayDataBuilder::removeElement(unsigned index) {
    auto& all = m_elements->elements;
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const std::unique_ptr<Element>& e) { return e->index == index; });
    if (it == all.end()) return ZStatus(ZS::kFailure, "no element " + std::to_string(index));
    // The references must be released while the bytes holding them still exist. After the erase,
    // handles taken earlier for this element no longer point at valid data.
    releaseData(m_elements->attribute.get(), (*it)->data.data());
    all.erase(it);
    return ZS::kSuccess;
}

unsigned ZArrayDataBuilder::elementCount() const {
    return static_cast<unsigned>(m_elements->elements.size());
}

// Makes the node's array match the builder: elements the builder lacks are removed, the rest are
// overwritten and missing ones are made. The builder keeps its own elements and can be used again.
ZStatus ZArrayDataHandle::set(const ZArrayDataBuilder& builder) {
    NodeImpl* node = static_cast<NodeImpl*>(m_node);
    Attribute* array = attributeFrom(m_attr);
    Slot* slot = (node && array) ? node->slotFor(array) : nullptr;
    if (!slot) return ZStatus(ZS::kFailure, "no array");
    const ArrayBuilderElements& from = *builder.m_elements;
    // The attributes are compared by identity, so a different attribute that has the same name is
    // refused as well.
    if (from.attribute.get() != array)
        return ZStatus(ZS::kInvalidParameter,
                       "the builder is for '" +
                           (from.attribute ? from.attribute->longName : std::string("nothing")) +
                           "', not '" + array->longName + "'");
    // Elements the builder lacks go; their connections stay for when they return.
    auto& elements = slot->elements;
    // Releasing is a pass of its own, ahead of the erase, because remove_if moves the kept
    // elements forward and doesn't preserve the dropped ones at the tail.
    for (Element& e : elements) {
        const bool kept =
            std::any_of(from.elements.begin(), from.elements.end(),
                        [&](const std::unique_ptr<Element>& b) { return b->index == e.index; });
        if (!kept) releaseData(array, e.data.data());
    }
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [&](const Element& e) {
                                      return std::none_of(from.elements.begin(),
                                                          from.elements.end(),
                                                          [&](const std::unique_ptr<Element>& b) {
                                                              return b->index == e.index;
                                                          });
                                  }),
                   elements.end());
    // The node is told about the removals before ensureElement() works on the slot, and told again
    // once the new data is in.
    node->elementsChanged(*slot);
    for (const auto& b : from.elements) {
        Element& e = node->ensureElement(*slot, b->index);
        // The old references are released before their bytes are overwritten, and the copied ones
        // are retained afterwards. Data shared by both survives the release, since the builder
        // still holds its own reference.
        releaseData(array, e.data.data());
        e.data = b->data;
        retainData(array, e.data.data());
    }
    node->elementsChanged(*slot);
    // The old position may lie beyond the new element count, so walking starts again at the first
    // element.
    m_position = 0;
    return ZS::kSuccess;
}
