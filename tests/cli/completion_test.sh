#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of zarnik-cli, run in a real bash: what it offers for a command line,
# in a scratch folder with a few files. Each case gives the words of the line as bash splits
# them (at '=' too, as COMP_WORDBREAKS has it) and the offers expected, sorted.
# Argument: the completion file.
set -uo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch REPORT.DOC REPORT.DOC.1 REPORT.DOC.2 REPORT.DOC.12 SETUP.exe notes.txt man.1x REPORT.DOC.par2 "two words.3"
mkdir sub

# shellcheck source=/dev/null
source "$script" || exit 1
failures=0

# offers "EXPECTED OFFERS" WORD... : the last word is the one being completed.
offers() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _zarnik_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd' ' -)
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$*': got '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

complete -p zarnik-cli | grep -q -- '-F _zarnik_cli zarnik-cli$' || {
    echo "FAIL: complete -p: $(complete -p zarnik-cli 2>&1)" >&2
    failures=$((failures + 1))
}

# Commands, after the program and after global options.
offers "rebuild repair" zarnik-cli re
offers "search split" zarnik-cli s
offers "compare" zarnik-cli --lang fr c
offers "compare" zarnik-cli --lang = fr c
offers "compare" zarnik-cli --lang=fr c
offers "info" zarnik-cli -q i
# Portions and folders only, after the commands that read a set.
for command in rebuild verify compare info; do
    offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2 SETUP.exe sub two words.3" zarnik-cli "$command" ""
done
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2" zarnik-cli rebuild REPORT.DOC.
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2" zarnik-cli --quiet rebuild -f REPORT
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2" zarnik-cli rebuild -o copy REPORT
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2" zarnik-cli rebuild --output = copy REPORT
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2 REPORT.DOC.par2" zarnik-cli repair REPORT
offers "REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2 SETUP.exe sub two words.3" zarnik-cli compare REPORT.DOC ""
# Any file for split; folders alone for list, search and --dest.
offers "REPORT.DOC REPORT.DOC.1 REPORT.DOC.12 REPORT.DOC.2 REPORT.DOC.par2" zarnik-cli split REP
offers "sub" zarnik-cli list ""
offers "sub" zarnik-cli split --dest ""
offers "sub" zarnik-cli split --dest = ""
offers "sub" zarnik-cli split -d s
# Values, in both forms, abbreviated options included.
offers "en fr" zarnik-cli --lang ""
offers "fr" zarnik-cli split --lang f
offers "en fr" zarnik-cli split --lang = ""
offers "fr" zarnik-cli split --lang = f
offers "--lang=en --lang=fr" zarnik-cli split --lang=
offers "--la=fr" zarnik-cli split --la=f
offers "best fastest normal" zarnik-cli split --compress ""
offers "best" zarnik-cli split -c b
offers "best" zarnik-cli split --comp = b
offers "1.44M 1.63M" zarnik-cli split --size 1.
offers "1.44M 1.63M 720K bd cd dvd dvd-dl fat32 free mail" zarnik-cli split -s ""
offers "dvd dvd-dl" zarnik-cli split --size = dv
offers "linux windows" zarnik-cli split --self-rebuilding = ""
offers "--self-rebuilding=windows" zarnik-cli split --self-rebuilding=w
offers "20 2p" zarnik-cli split --recovery 2
offers "10 1p" zarnik-cli split --recovery = 1
# Nothing after --threads or --name, in either form.
offers "" zarnik-cli split --threads ""
offers "" zarnik-cli split -t ""
offers "" zarnik-cli split --threads = ""
offers "" zarnik-cli split --threads=
offers "" zarnik-cli split - --name ""
# Options after "-": the command's and the global ones.
offers "--ignore-checksum" zarnik-cli verify --i
offers "--output --overwrite" zarnik-cli rebuild --o
offers "--self-rebuilding --size" zarnik-cli split --s
offers "--parts" zarnik-cli split --par
offers "--parts" zarnik-cli split -f --par
offers "--password --password-fd --password-file" zarnik-cli split --pas
offers "" zarnik-cli split --parts ""
offers "" zarnik-cli rebuild --par
offers "--password --password-fd --password-file" zarnik-cli rebuild --pa
offers "--lang" zarnik-cli --l
offers "--help --lang --quiet --version -h -q" zarnik-cli -
offers "--lang" zarnik-cli list --la

if ((failures > 0)); then
    echo "$failures completion cases failed" >&2
    exit 1
fi
echo "all completion cases passed"
