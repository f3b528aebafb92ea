/*
 * Implements the registry: classes are keyed by type_index, and a second map from non-empty names
 * to types lets instantiate find a factory from text. Method lookup walks the superclass chain
 * recorded at registration, so a selector registered on a base class serves every registered
 * subclass. Both perform and respondsToSelector go through that walk, using the object's dynamic
 * type from typeid.
 */
#include "platform/foundation/Runtime.h"

#include <cctype>

Runtime& Runtime::shared()
{
    // A function-local static, so it is built on first use even when called from another
    // translation unit's static initialiser.
    static Runtime runtime;
    return runtime;
}

void Runtime::addClass(std::string name, std::type_index type, std::optional<std::type_index> superclass, Factory factory)
{
    // operator[] creates the record if addMethod ran first for this type; registering a type again
    // overwrites its name, superclass and factory but keeps its methods.
    auto& record = classes_[type];
    record.name = name;
    record.superclass = superclass;
    record.factory = std::move(factory);
    // An unnamed class stays out of byName_, so it cannot be instantiated by name; a repeated name
    // is rebound to the later type.
    if (!record.name.empty()) {
        byName_.insert_or_assign(std::move(name), type);
    }
}

void Runtime::addMethod(std::type_index type, std::string selector, Method method)
{
    classes_[type].methods.insert_or_assign(std::move(selector), std::move(method));
}

bool Runtime::hasClass(std::string_view name) const
{
    return byName_.contains(name);
}

std::optional<std::string> Runtime::className(std::type_index type) const
{
    const auto found = classes_.find(type);
    if (found == classes_.end() || found->second.name.empty()) {
        return std::nullopt;
    }
    return found->second.name;
}

std::optional<std::string> Runtime::classNameOf(const NSObject& object) const
{
    return className(typeid(object));
}

std::shared_ptr<NSObject> Runtime::instantiate(std::string_view name, NSCoder& coder) const
{
    const auto found = byName_.find(name);
    if (found == byName_.end()) {
        return nullptr;
    }
    const auto& factory = classes_.at(found->second).factory;
    return factory ? factory(coder) : nullptr;
}

const Runtime::Method* Runtime::findMethod(std::type_index type, std::string_view selector) const
{
    // Stops with nullptr at the first type in the chain that was never registered, even if an
    // ancestor further up was.
    for (std::optional<std::type_index> current = type; current;) {
        const auto record = classes_.find(*current);
        if (record == classes_.end()) {
            return nullptr;
        }
        if (const auto method = record->second.methods.find(selector); method != record->second.methods.end()) {
            return &method->second;
        }
        current = record->second.superclass;
    }
    return nullptr;
}

bool Runtime::respondsToSelector(const NSObject& object, std::string_view selector) const
{
    return findMethod(typeid(object), selector) != nullptr;
}

bool Runtime::perform(NSObject& target, std::string_view selector, const std::shared_ptr<NSObject>& argument) const
{
    const auto* method = findMethod(typeid(target), selector);
    if (!method) {
        return false;
    }
    (*method)(target, argument);
    return true;
}

std::string Runtime::outletSetter(std::string_view outletName)
{
    std::string setter = "set";
    setter += outletName;
    // Guards setter[3], the first letter after "set": "webView" becomes "setWebView:", and an
    // empty name gives "set:".
    if (outletName.size() > 0) {
        setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
    }
    return setter + ":";
}
