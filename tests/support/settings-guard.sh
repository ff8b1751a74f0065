#!/usr/bin/env bash
# Keeps the tests that build editors away from the user's own settings.
#   settings-guard.sh prepare <listing> <test home>...
#       records the user's settings folders (every file's path, size and modification
#       time) in <listing>, and empties each test home so that every run starts from no
#       settings at all.
#   settings-guard.sh check <listing>
#       fails, showing the difference, when the user's settings folders changed since.
set -eu

user_settings_listing() {
    local config="$HOME/.config"
    case "${XDG_CONFIG_HOME:-}" in /*) config="$XDG_CONFIG_HOME" ;; esac
    # The editor's folder, and where the framework's standalone wrapper keeps its file.
    for folder in "$config/Brennix" "$HOME/.config/Brennix.settings" "$HOME/.Brennix"; do
        if [ -e "$folder" ]; then
            find "$folder" -printf '%p %s %T@\n' | LC_ALL=C sort
        else
            echo "absent $folder"
        fi
    done
}

mode="$1"; listing="$2"; shift 2
case "$mode" in
    prepare)
        user_settings_listing > "$listing"
        for home in "$@"; do
            case "$home" in */test-home/*) ;; *) echo "not a test home: $home"; exit 2 ;; esac
            rm -rf "$home"
            mkdir -p "$home/config"
        done
        ;;
    check)
        if ! user_settings_listing | diff -u "$listing" -; then
            echo "the user's settings folders changed while the tests ran"
            exit 1
        fi
        echo "the user's settings folders are untouched:"
        cat "$listing"
        ;;
    *)
        echo "usage: $0 prepare|check <listing> [test home...]"; exit 2 ;;
esac
