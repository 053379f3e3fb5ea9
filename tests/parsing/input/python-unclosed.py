# What a file looks like while a quote is being typed: each unclosed quote colours the rest
# of its own line only, and the next line is code again.
x = 'abc
y = 1
message = "unfinished
def next_function(a, b=None):
    return a
s = f"{'"'}"
z = 2
r = rb'raw bytes
w = [1, 2, 3]
ok = "closed" + 'closed'
