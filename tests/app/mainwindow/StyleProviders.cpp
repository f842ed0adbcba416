#include "StyleProviders.h"

#include <wx/window.h>

#include <dlfcn.h>

#include <map>
#include <set>

// GTK's own types, opaque here: the definitions below replace GTK's functions
// by symbol name and reach GTK's own through dlsym, so they are declared
// apart from GTK's header rather than against it.
struct GtkStyleContextOpaque;
struct GtkStyleProviderOpaque;

namespace {

using Context = GtkStyleContextOpaque*;
using Provider = GtkStyleProviderOpaque*;

// A function of the libraries the toolkit loaded, found by name.
template <class Function>
Function loaded(const char* name, void* where = RTLD_DEFAULT)
{
    return reinterpret_cast<Function>(dlsym(where, name));
}

// Each context's providers, once per addition. GUI thread only, like GTK.
std::map<Context, std::multiset<Provider>>& providers()
{
    static auto* added = new std::map<Context, std::multiset<Provider>>;
    return *added;
}

// A context that GTK frees takes its record along, so that a new context at
// the same address starts with none.
void forget(void*, void* context)
{
    providers().erase(static_cast<Context>(context));
}

} // namespace

// These definitions in the executable come before GTK's own in the search
// for a symbol, for the toolkit's library and for the client's code alike;
// each hands the call on to GTK. Visible, as the build hides symbols by
// default.
extern "C" {

__attribute__((visibility("default"))) void gtk_style_context_add_provider(Context context, Provider provider, unsigned priority)
{
    using Add = void (*)(Context, Provider, unsigned);
    using WeakRef = void (*)(void*, void (*)(void*, void*), void*);
    static const Add add = loaded<Add>("gtk_style_context_add_provider", RTLD_NEXT);
    static const WeakRef weakRef = loaded<WeakRef>("g_object_weak_ref");
    const auto [entry, made] = providers().try_emplace(context);
    if (made)
        weakRef(context, forget, nullptr);
    entry->second.insert(provider);
    add(context, provider, priority);
}

__attribute__((visibility("default"))) void gtk_style_context_remove_provider(Context context, Provider provider)
{
    using Remove = void (*)(Context, Provider);
    static const Remove remove = loaded<Remove>("gtk_style_context_remove_provider", RTLD_NEXT);
    const auto entry = providers().find(context);
    if (entry != providers().end()) {
        const auto one = entry->second.find(provider);
        if (one != entry->second.end())
            entry->second.erase(one);
    }
    remove(context, provider);
}

} // extern "C"

namespace zemto::test {

size_t styleProvidersOf(wxWindow* window)
{
    using StyleContextOf = Context (*)(void*);
    static const StyleContextOf contextOf = loaded<StyleContextOf>("gtk_widget_get_style_context");
    const auto found = providers().find(contextOf(window->GetHandle()));
    return found == providers().end() ? 0 : found->second.size();
}

} // namespace zemto::test
