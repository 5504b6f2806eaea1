// The numbered dictionaries of the base description, between the texts an engineer writes (ValueField) and the
// codes the component tables store (KeyField). Each direction of a dictionary becomes a look-up map the first time
// it is needed and is kept until the catalogue is loaded again.
#include "catalogue/GlobalsState.h"

#include "catalogue/Messages.h"
#include "kernel/Cfgbuginspector.h"

namespace pellimor::Globals {

namespace {

GDictonary& cached(std::map<int, GDictonary>& cache, int dictionary, DictionaryDirection direction)
{
    const auto it = cache.find(dictionary);
    return it != cache.end() ? it->second : initDictionary(cache, dictionary, direction);
}

} // namespace

std::string findDictionaryKey(const std::string& text, int dictionary)
{
    return findInDictionary(text, cached(state().textToCode, dictionary, DictionaryDirection::TextToCode));
}

std::string findDictionaryValue(const std::string& code, int dictionary)
{
    return findInDictionary(code, cached(state().codeToText, dictionary, DictionaryDirection::CodeToText));
}

GDictonary& initDictionary(std::map<int, GDictonary>& cache, int dictionary, DictionaryDirection direction)
{
    State& s = state();
    if (!s.emptyDictionary)
        s.emptyDictionary = std::make_unique<GDictonary>();
    if (const auto it = cache.find(dictionary); it != cache.end())
        return it->second;
    const auto node = s.catalogue.dictionaryNodes.find(dictionary);
    if (node == s.catalogue.dictionaryNodes.end())
        return *s.emptyDictionary;

    GDictonary built;
    built.number = node->second->get_ID();
    built.name = node->second->get_Name();
    for (int i = 0; i < node->second->count(); ++i) {
        auto item = node->second->item(i);
        if (direction == DictionaryDirection::CodeToText)
            built.insert_or_assign(item->get_KeyField(), item->get_ValueField());
        else
            built.insert_or_assign(item->get_ValueField(), item->get_KeyField());
    }
    if (direction == DictionaryDirection::TextToCode)
        built.paired = &initDictionary(s.codeToText, dictionary, DictionaryDirection::CodeToText);
    return cache.insert_or_assign(dictionary, std::move(built)).first->second;
}

std::string findInDictionary(const std::string& text, const GDictonary& dictionary)
{
    if (const auto it = dictionary.find(text); it != dictionary.end())
        return it->second;
    if (dictionary.paired && dictionary.paired->contains(text))
        return text; // already a code of this dictionary
    logError(kStatusProblem, msg::SYSERR_VALUE_NOT_FOUND_IN_DIC_P4,
             {"Globals::findInDictionary", dictionary.number, dictionary.name, text});
    return {};
}

} // namespace pellimor::Globals
