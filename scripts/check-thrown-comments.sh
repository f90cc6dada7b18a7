#!/usr/bin/env bash
# Fails, naming the file and the line, when a comment says that something throws a type of
# ours or of Qt's (an Ov... or Q... name: "Throws a QString", "thrown as its QString",
# "Thrown, each a QString") that no source of the tree throws. A catch written from such a
# comment catches nothing, and what is thrown ends the program at the last net. A type
# counts as thrown when some code outside comments throws it: "throw Name(...)",
# "throw Name{...}", and "throw ovRefused(...)" for OvRefusal. Only the names behind a word
# of the family throw/throws/thrown/throwing in the same sentence of one comment block
# (consecutive // lines read as one text) count; "throw away" is no throwing. Names of std::
# are left alone: the library throws them, not our code.
# Usage: scripts/check-thrown-comments.sh [TREE] (the checkout when not given). Reads every
# .h and .cpp file of the tree outside build*/ and hidden folders.
# Exit status: 0 when every comment names what is thrown, 1 when one does not.
# scripts/check-thrown-comments-selftest.sh shows that it catches what it must.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$here}
cd "$tree"

find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
  sort -z |
  xargs -0 perl -e '
use strict;
use warnings;
my %thrown;
my @said; # [file, line, name]
for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!";
    my @lines = <$in>;
    close($in);
    (my $shown = $file) =~ s{^\./}{};
    # The comment block so far, and for each of its lines the offset where it begins.
    my ($text, @starts) = ("");
    my $flush = sub {
        return if $text eq "";
        my $at = 0;
        for my $sentence (split /(?<=[.;])(\s+)(?=[A-Z(])/, $text) {
            my $begin = $at;
            $at += length($sentence);
            next unless $sentence =~ /\bthrow(?:s|n|ing)?\b(?!\s+away)/i;
            my $from = $-[0];
            pos($sentence) = $from;
            while ($sentence =~ /\b((?:Ov|Q)[A-Z][A-Za-z0-9_]*)\b/g) {
                my $offset = $begin + $-[1];
                my $line = 0;
                $line = $_ for grep { $starts[$_][0] <= $offset } 0 .. $#starts;
                push @said, [$shown, $starts[$line][1], $1];
            }
        }
        ($text, @starts) = ("");
    };
    for my $n (0 .. $#lines) {
        my $line = $lines[$n];
        if ($line =~ m{^\s*//+\s?(.*)$}) {
            push @starts, [length($text), $n + 1];
            $text .= " " . $1;
            next;
        }
        $flush->();
        (my $code = $line) =~ s{//.*$}{};
        $code =~ s{"(?:[^"\\]|\\.)*"}{""}g;
        while ($code =~ /\bthrow\s+([A-Za-z_][A-Za-z0-9_:]*)\s*[({]/g) {
            my $name = $1;
            $name = "OvRefusal" if $name eq "ovRefused";
            $name = "QString" if $name =~ /^(?:QStringLiteral|tr|QObject::tr|QCoreApplication::translate)$/;
            $thrown{$name} = 1;
        }
    }
    $flush->();
}
my $faults = 0;
for my $s (@said) {
    my ($file, $line, $name) = @$s;
    # A plural ("QStrings") names the type too.
    $name =~ s/s$// if !$thrown{$name} && $name =~ /[a-z]s$/;
    next if $thrown{$name};
    print "$file:$line: the comment says $name is thrown, but no code throws $name\n";
    ++$faults;
}
if ($faults) {
    my @names = sort keys %thrown;
    print "$faults comment(s) name a type no code throws; thrown: @names\n";
    exit 1;
}
exit 0;
' || exit 1
