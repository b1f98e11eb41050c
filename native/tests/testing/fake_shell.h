#pragma once

#include "shell/application.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// FakeWindow
//
// A window that records the requests made of it, in order.
class FakeWindow : public shell::Window {
  public:
    explicit FakeWindow(std::string label, bool visible = true)
        : Window(std::move(label)), visible(visible) {}

    bool visible;
    std::string title;
    std::vector<std::string> calls;
    std::vector<std::string> scripts;

  protected:
    support::Result<void> show_impl() override { return record("show", visible = true); }
    support::Result<void> hide_impl() override { return record("hide", visible = false); }
    support::Result<void> minimize_impl() override { return record("minimize", visible); }
    support::Result<void> unminimize_impl() override { return record("unminimize", visible); }
    support::Result<void> set_focus_impl() override { return record("set_focus", visible); }
    support::Result<bool> is_visible_impl() const override { return visible; }
    support::Result<void> set_title_impl(std::string_view text) override {
        title = text;
        return record("set_title", visible);
    }
    support::Result<void>
    request_user_attention_impl(std::optional<shell::AttentionKind>) override {
        return record("request_user_attention", visible);
    }
    void evaluate_script_impl(const std::string& script) override { scripts.push_back(script); }

  private:
    support::Result<void> record(const std::string& call, bool) {
        calls.push_back(call);
        return {};
    }
};

// FakeApplication
//
// Holds fake windows; queued main-thread work runs when the test says so.
class FakeApplication : public shell::Application {
  public:
    std::vector<std::unique_ptr<FakeWindow>> owned;
    std::deque<std::function<void()>> queued;
    std::vector<std::optional<int>> exit_requests;
    int restarts = 0;
    std::vector<std::string> opened_urls;
    bool dialog_answer = true;

    FakeWindow& add_window(std::string label, bool visible = true) {
        owned.push_back(std::make_unique<FakeWindow>(std::move(label), visible));
        return *owned.back();
    }

    // run_queued
    //
    // Runs what was queued for the main thread, including work it queues.
    void run_queued() {
        while (!queued.empty()) {
            auto task = std::move(queued.front());
            queued.pop_front();
            task();
        }
    }

  protected:
    support::Result<shell::Window*> create_window_impl(const appconfig::WindowEntry& entry,
                                                       const std::optional<shell::Icon>&) override {
        return &add_window(std::string(entry.label));
    }
    // The loop of a fake: ready, then whatever was queued, then done.
    int run_impl(std::function<void()> on_ready) override {
        on_ready();
        run_queued();
        return 0;
    }
    bool restart_requested_impl() const override { return restarts > 0; }
    shell::Window* window_impl(std::string_view label) override {
        for (auto& window : owned) {
            if (window->label() == label) {
                return window.get();
            }
        }
        return nullptr;
    }
    std::vector<shell::Window*> windows_impl() override {
        std::vector<shell::Window*> all;
        for (auto& window : owned) {
            all.push_back(window.get());
        }
        return all;
    }
    void run_on_main_impl(std::function<void()> task) override {
        queued.push_back(std::move(task));
    }
    void request_exit_impl(std::optional<int> code) override { exit_requests.push_back(code); }
    void request_restart_impl() override { ++restarts; }
    support::Result<void> create_tray_impl(shell::TraySpec) override { return {}; }
    void show_message_impl(shell::MessageDialog, std::function<void(bool)> done) override {
        done(dialog_answer);
    }
    void pick_file_impl(shell::FileDialog,
                        std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    support::Result<void> open_url_impl(std::string_view url) override {
        opened_urls.emplace_back(url);
        return {};
    }
};
