// The language itself: declarations, arrays, procedures, loops and catch.
global proc int fib(int $n) { if ($n < 2) return $n; return fib($n - 1) + fib($n - 2); }
proc string join(string $parts[]) {
    string $out = "";
    for ($p in $parts) $out += $p + ",";
    return $out;
}
int $i;
float $f[] = {1.5, 2.5, 3};
string $s[] = {"a", "b"};
for ($i = 0; $i < 5; $i++) { $f[$i] = $i * 0.5; }
while ($i > 0) { $i--; if ($i == 2) continue; if ($i == 1) break; }
do { $i += 3; } while ($i < 10);
print (fib(10));
print (join($s));
print (size($f));
print (catch(nosuchCommand));
print (catch(`getAttr nothing.here`));
int $b = 1 && 0 || !0;
float $x = 7 % 3 + 2.0 / 4 - -1;
string $t = "tab\there" + 5 + 0.25;
print ($b ? $t : "no");
print (exists("print"));
