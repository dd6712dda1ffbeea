#!/usr/bin/env python3
"""scripts/check_co_await on small sources: what it flags and what it lets through."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_co_await")

PRELUDE = """
#include <map>
struct Cache {
    std::map<int, QString> names_;
    QString title;
"""

# (name, body of a member coroutine of Cache, flagged)
CASES = [
    ("map element through an iterator", """
    QCoro::Task<QString> name(int id) {
        if (const auto it = names_.find(id); it != names_.end()) co_return it->second;
        co_return QString();
    }""", True),
    ("iterator dereferenced", """
    QCoro::Task<QString> name(std::map<int, QString>::iterator it) { co_return *it; }""", True),
    ("data member", """
    QCoro::Task<std::map<int, QString>> all() { co_return names_; }""", True),
    ("field of a struct without the member suffix", """
    QCoro::Task<QString> heading() { co_return title; }""", True),
    ("reference parameter", """
    QCoro::Task<QString> pass(QString& text) { co_return text; }""", True),
    ("field of a reference parameter", """
    QCoro::Task<QString> pass(Cache& other) { co_return other.title; }""", True),
    ("subscript of a member", """
    QCoro::Task<QString> at(int id) { co_return names_[id]; }""", True),
    ("reference element of a range-for", """
    QCoro::Task<QString> first(std::vector<QString> texts) {
        for (auto& t : texts) co_return t;
        co_return QString();
    }""", True),
    ("element of a reference binding", """
    QCoro::Task<QString> firstName() {
        for (auto& [id, text] : names_) co_return text;
        co_return QString();
    }""", True),
    ("reference call on a member", """
    QCoro::Task<QString> front() { co_return names_.begin()->second; }""", True),
    ("capture by reference", """
    QCoro::Task<QString> later() {
        QString text;
        auto read = [&]() -> QCoro::Task<QString> { co_return text; };
        co_return co_await read();
    }""", True),
    ("conditional of two lvalues", """
    QCoro::Task<QString> either(bool a, QString& b) { QString c; co_return a ? b : c; }""", True),
    # What passes.
    ("local variable", """
    QCoro::Task<std::map<int, QString>> copy() {
        std::map<int, QString> out = names_;
        co_return out;
    }""", False),
    ("by-value parameter", """
    QCoro::Task<QString> echo(QString text) { co_return text; }""", False),
    ("const reference parameter", """
    QCoro::Task<QString> echo(const QString& text) { co_return text; }""", False),
    ("member read through std::as_const", """
    QCoro::Task<QString> name(int id) {
        if (const auto it = names_.find(id); it != names_.end()) co_return std::as_const(it->second);
        co_return std::as_const(title);
    }""", False),
    ("explicit move", """
    QCoro::Task<std::map<int, QString>> take() { co_return std::move(names_); }""", False),
    ("a call's value", """
    QCoro::Task<QString> value(int id) { co_return names_.at(id).trimmed(); }""", False),
    ("a map's value(key)", """
    QCoro::Task<QString> value(QHash<int, QString> h) { co_return h.value(3); }""", False),
    ("conditional with a new value", """
    QCoro::Task<QString> either(bool a) { co_return a ? QString() : title; }""", False),
    ("awaited value", """
    QCoro::Task<QString> relay() { co_return co_await other(); }""", False),
    ("own optional dereferenced", """
    QCoro::Task<QString> relay() {
        std::optional<QString> found = co_await lookup();
        co_return *found;
    }""", False),
    ("constant and enumerator", """
    QCoro::Task<int> code() { if (kLimit > 2) co_return kLimit; co_return Colour::red; }""", False),
    ("reviewed case", """
    QCoro::Task<QString> heading() { co_return title; }  // co_return-lvalue: reviewed""", False),
]


class CheckCoAwaitTest(unittest.TestCase):
    def run_check(self, body):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "scratch.cpp")
            with open(path, "w") as f:
                f.write(PRELUDE + body + "\n};\n")
            done = subprocess.run([sys.executable, CHECK, path], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_co_return_cases(self):
        for name, body, flagged in CASES:
            with self.subTest(name):
                code, out = self.run_check(body)
                self.assertEqual(code, 1 if flagged else 0, out)
                if flagged:
                    self.assertIn("co_return moves from", out)

    def test_awaited_temporary(self):
        code, out = self.run_check("""
    QCoro::Task<void> f() { co_await save(QStringLiteral("a") + title); }""")
        self.assertEqual(code, 1, out)
        self.assertIn("argument builds a temporary", out)
        code, out = self.run_check("""
    QCoro::Task<void> f() { const QString t = title; co_await save(t); }""")
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
