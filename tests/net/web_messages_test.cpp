// The page's messages as JSON: what is taken and what is refused with a
// reason, and the main screen's offset field as the page shows it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/web_messages.h"

namespace paragon::net::web {
namespace {

TEST(WebMessages, WhatIsTakenAndWhatIsRefused) {
    const struct {
        const char* text;
        bool taken;
        const char* reason;  // part of the refusal's text
    } cases[] = {
        {R"({"type":"hello","rev":12})", true, ""},
        {R"({"type":"command","id":1,"op":"frequency","hz":14200000})", true, ""},
        {R"({"type":"command","id":1,"op":"frequency","hz":14200000.0})", true, ""},
        {R"({"type":"command","id":1,"op":"frequency","hz":14200000.5})", false, "whole number"},
        {R"({"type":"command","id":1,"op":"frequency","hz":"14200000"})", false, "not a number"},
        {R"({"type":"command","id":1,"op":"frequency","hz":-5})", false, "out of range"},
        {R"({"type":"command","id":1,"op":"frequency","hz":18446744073709551615})", false, "out of range"},
        {R"({"type":"command","id":1,"op":"frequency"})", false, "no \"hz\""},
        {R"({"type":"command","id":0,"op":"copy"})", false, "\"id\""},
        {R"({"type":"command","op":"copy"})", false, "no \"id\""},
        {R"({"type":"command","id":1,"op":"tune","direction":"up","times":100})", true, ""},
        {R"({"type":"command","id":1,"op":"tune","direction":"up","times":101})", false, "\"times\""},
        {R"({"type":"command","id":1,"op":"tune","direction":"left","times":1})", false, "\"direction\""},
        {R"({"type":"command","id":1,"op":"mode","mode":"RTTY"})", true, ""},
        {R"({"type":"command","id":1,"op":"mode","mode":"SSB"})", false, "\"mode\""},
        {R"({"type":"command","id":1,"op":"filter","filter":".25"})", true, ""},
        {R"({"type":"command","id":1,"op":"filter","filter":"3.0"})", false, "\"filter\""},
        {R"({"type":"command","id":1,"op":"vfo","vfo":"C"})", false, "\"vfo\""},
        {R"({"type":"command","id":1,"op":"split","on":1})", false, "true or false"},
        {R"({"type":"command","id":1,"op":"channel","channel":63})", true, ""},
        {R"({"type":"command","id":1,"op":"channel","channel":64})", false, "out of range"},
        {R"({"type":"command","id":1,"op":"reboot"})", false, "unknown \"op\""},
        {R"({"type":"memory-edit","id":2,"channel":5,"frequency":"14.25","mode":"USB","filter":"2.4","tag":"NET"})",
         true, ""},
        {R"({"type":"memory-edit","id":2,"channel":5,"frequency":14.25,"mode":"USB","filter":"2.4","tag":"NET"})",
         false, "not a text"},
        {R"({"type":"memory-upload","id":3,"csv":"Location\r\n"})", true, ""},
        {R"({"type":"launch"})", false, "unknown \"type\""},
        {R"([1,2])", false, "object"},
        {R"({"type":"hello")", false, "not JSON"},
        {"", false, "not JSON"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseFromPage(c.text);
        EXPECT_EQ(std::holds_alternative<FromPage>(parsed), c.taken) << c.text;
        if (const auto* bad = std::get_if<BadMessage>(&parsed)) {
            EXPECT_NE(bad->message.find(c.reason), std::string::npos) << c.text << ": " << bad->message;
        }
    }
}

TEST(WebMessages, WrittenMessagesAreJsonWhateverTheirTexts) {
    const std::string bytes = "caf\xc3\xa9 \xff\xfe \"quoted\"\n";
    for (const std::string& text :
         {formatError(bytes), formatRefused(7, Refusal::NOT_TAKEN, bytes), formatCsvDone(8, bytes)}) {
        const auto j = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << text;
    }
    const auto refused = nlohmann::json::parse(formatRefused(7, Refusal::BUSY, "x"));
    EXPECT_EQ(refused["reason"], "busy");
    EXPECT_EQ(refused["id"], 7);
}

}  // namespace
}  // namespace paragon::net::web
