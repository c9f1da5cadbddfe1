#pragma once

// A face for the window model's tests that only records what it is told.

#include "window_face.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::testing {

// A face without a screen: it keeps what it shows, answers dialogs from a queue and lets a test
// act at every pump.
class recording_face : public window_face {
  public:
    std::map<control, std::string> texts;
    bool checked = false;
    std::optional<std::size_t> choice;
    std::map<control, std::size_t> choices;
    std::string pane;
    std::map<control, bool> enabled;
    std::vector<control> selected;
    std::optional<control> focus_on;
    std::vector<std::string> warnings;
    std::vector<file_question> questions;
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> folder_questions; // "title|start folder"
    std::deque<std::optional<std::string>> folder_answers;
    std::function<void()> on_pump;
    int pane_ends = 0;
    bool closed = false;

    void show_text(control field, std::string_view text) override { texts[field] = text; }
    void show_checked(bool c) override { checked = c; }
    // The record-time choice's item; the other choices' in choices.
    void show_choice(control which, std::size_t index) override {
        if (which == control::record_time_choice)
            choice = index;
        else
            choices[which] = index;
    }
    void show_pane(std::string_view text) override { pane = text; }
    void show_pane_end() override { ++pane_ends; }
    void select_all(control field) override { selected.push_back(field); }
    void enable(control which, bool e) override { enabled[which] = e; }
    void focus_window() override { focus_on.reset(); }
    std::optional<control> focused() const override { return focus_on; }
    void focus(control which) override { focus_on = which; }
    void handle_pending_events() override {
        if (on_pump) on_pump();
    }
    void show_warning_box(std::string_view message) override { warnings.emplace_back(message); }
    std::optional<std::string> ask_for_file(const file_question& question) override {
        questions.push_back(question);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ask_for_folder(const std::string& title,
                                              const std::string& start_folder) override {
        folder_questions.push_back(title + "|" + start_folder);
        auto answer = folder_answers.front();
        folder_answers.pop_front();
        return answer;
    }
    void close_window() override { closed = true; }
};

} // namespace tessivane::testing
