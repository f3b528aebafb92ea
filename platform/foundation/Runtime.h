#pragma once

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

// The run-time registry: class name -> factory, and per class the selectors that a storyboard
// or the notification centre names as text (outlet setters, actions, observer methods).
// Classes register themselves during static initialisation; afterwards it is only read.
class Runtime {
public:
    using Factory = std::function<std::shared_ptr<NSObject>(NSCoder&)>;
    using Method = std::function<void(NSObject& self, const std::shared_ptr<NSObject>& argument)>;

    static Runtime& shared();

    void addClass(std::string name, std::type_index type, std::optional<std::type_index> superclass, Factory factory);
    void addMethod(std::type_index type, std::string selector, Method method);

    bool hasClass(std::string_view name) const;
    std::optional<std::string> className(std::type_index type) const;
    std::optional<std::string> classNameOf(const NSObject& object) const;

    // Creates an object of the named class from a coder; none when the class is unknown
    // or its initializer gives none.
    std::shared_ptr<NSObject> instantiate(std::string_view name, NSCoder& coder) const;

    bool respondsToSelector(const NSObject& object, std::string_view selector) const;
    // Sends a one-argument (or argument-less) message; false when the object does not respond.
    bool perform(NSObject& target, std::string_view selector, const std::shared_ptr<NSObject>& argument = nullptr) const;

    // "WebView" -> "setWebView:", the setter through which an outlet is connected.
    static std::string outletSetter(std::string_view outletName);

private:
    struct ClassRecord {
        std::string name;
        std::optional<std::type_index> superclass;
        Factory factory;
        std::map<std::string, Method, std::less<>> methods;
    };

    const Method* findMethod(std::type_index type, std::string_view selector) const;

    std::map<std::type_index, ClassRecord> classes_;
    std::map<std::string, std::type_index, std::less<>> byName_;
};

template <class T>
std::string NSStringFromClass()
{
    if (auto name = Runtime::shared().className(typeid(T))) {
        return *name;
    }
    throw std::logic_error(std::string("class not registered with the runtime: ") + typeid(T).name());
}

// Declares a class to the runtime: RuntimeClass<Screen, UIViewController>("Astro_Vane.Screen")
//     .outlet("WebView", &Screen::setWebView).action("refresh:", &Screen::refresh);
// Without a name the class only lends its methods to its subclasses: nothing can be created
// by its name, and it has no run-time name.
template <class T, class Super>
class RuntimeClass {
public:
    explicit RuntimeClass(std::string name = {})
    {
        std::optional<std::type_index> superclass;
        if constexpr (!std::is_void_v<Super>) {
            static_assert(std::is_base_of_v<Super, T>);
            superclass = typeid(Super);
        }
        Runtime::Factory factory;
        if constexpr (!std::is_abstract_v<T>) {
            factory = &RuntimeClass::make;
        }
        Runtime::shared().addClass(std::move(name), typeid(T), superclass, std::move(factory));
    }

    template <class Argument>
    RuntimeClass& method(std::string selector, void (T::*member)(const std::shared_ptr<Argument>&))
    {
        // Built before the selector moves into addMethod: argument order is unspecified.
        Runtime::Method invoke = [member, selector](NSObject& self, const std::shared_ptr<NSObject>& argument) {
            auto typed = std::dynamic_pointer_cast<Argument>(argument);
            if (argument && !typed) {
                throw std::invalid_argument("argument of the wrong class for " + selector);
            }
            (static_cast<T&>(self).*member)(typed);
        };
        Runtime::shared().addMethod(typeid(T), std::move(selector), std::move(invoke));
        return *this;
    }

    RuntimeClass& method(std::string selector, void (T::*member)())
    {
        Runtime::shared().addMethod(typeid(T), std::move(selector),
            [member](NSObject& self, const std::shared_ptr<NSObject>&) { (static_cast<T&>(self).*member)(); });
        return *this;
    }

    template <class Argument>
    RuntimeClass& outlet(std::string_view name, void (T::*setter)(const std::shared_ptr<Argument>&))
    {
        return method(Runtime::outletSetter(name), setter);
    }

private:
    static std::shared_ptr<NSObject> make(NSCoder& coder)
        requires(!std::is_abstract_v<T>)
    {
        auto object = std::make_shared<T>();
        if constexpr (requires { object->initWithCoder(coder); }) {
            return object->initWithCoder(coder);
        } else if constexpr (requires { object->init(); }) {
            return object->init();
        } else {
            return object;
        }
    }
};
