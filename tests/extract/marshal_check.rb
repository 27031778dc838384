# Loads each case's Marshal data with Ruby's own loader and checks it
# against the case's expectation: values, classes, string and symbol
# encodings, float bits, and that every link loads as the object it names.
#
# Input blocks: "case <name>", "bytes <hex>", then either "json <path>" (the
# value must equal JSON.parse of that file) or a description (see
# marshal_expect.h), then "end". Prints one line per failure; the exit
# status is the number of failures (at most 100).
require 'json'

class Expected
  def initialize(lines)
    @lines = lines
    @at = 0
    @anchors = {}
  end

  def value
    word, arg = @lines[@at].split(' ', 2)
    @at += 1
    case word
    when 'nil' then nil
    when 'true' then true
    when 'false' then false
    when 'int' then Integer(arg, 10)
    when 'float' then [arg].pack('H*').unpack1('G')
    when 'str' then [arg.to_s].pack('H*').force_encoding(Encoding::UTF_8)
    when 'sym' then [arg.to_s].pack('H*').force_encoding(Encoding::UTF_8).to_sym
    when 'arr'
      a = []
      @pending&.call(a)
      Integer(arg).times { a << value }
      a
    when 'hash'
      h = {}
      @pending&.call(h)
      Integer(arg).times do
        k = value
        h[k] = value
      end
      h
    when 'anchor'
      # Collections are registered before their contents, so that an alias
      # inside one names the object being built.
      id = arg
      @pending = ->(o) { @anchors[id] = o; @pending = nil }
      v = value
      @pending = nil
      @anchors[id] = v unless @anchors.key?(id)
      v
    when 'alias' then @anchors.fetch(arg)
    else raise "unknown description line #{@lines[@at - 1].inspect}"
    end
  end
end

# Compares exp with got; shared objects of exp must be shared the same way in got.
def same(exp, got, seen, path, faults)
  if exp.is_a?(Array) || exp.is_a?(Hash) || exp.is_a?(String)
    if seen.key?(exp.object_id)
      faults << "#{path}: not the linked object" unless got.equal?(seen[exp.object_id])
      return
    end
    seen[exp.object_id] = got
  end
  unless exp.class == got.class
    faults << "#{path}: #{got.class} instead of #{exp.class}"
    return
  end
  case exp
  when Float
    ok = (exp.nan? && got.nan?) || [exp].pack('G') == [got].pack('G')
    faults << "#{path}: float #{got} instead of #{exp}" unless ok
  when String
    faults << "#{path}: encoding #{got.encoding}" unless got.encoding == Encoding::UTF_8
    faults << "#{path}: #{got.inspect} instead of #{exp.inspect}" unless got.b == exp.b
  when Symbol
    faults << "#{path}: #{got.inspect} instead of #{exp.inspect}" unless got == exp && got.encoding == exp.encoding
  when Array
    return faults << "#{path}: #{got.size} items instead of #{exp.size}" unless got.size == exp.size
    exp.each_index { |i| same(exp[i], got[i], seen, "#{path}[#{i}]", faults) }
  when Hash
    return faults << "#{path}: #{got.size} pairs instead of #{exp.size}" unless got.size == exp.size
    exp.to_a.zip(got.to_a).each_with_index do |((ek, ev), (gk, gv)), i|
      same(ek, gk, seen, "#{path}{key #{i}}", faults)
      same(ev, gv, seen, "#{path}{#{i}}", faults)
    end
  else
    faults << "#{path}: #{got.inspect} instead of #{exp.inspect}" unless got == exp
  end
end

failures = 0
cases = 0
block = nil
ARGF.each_line do |l|
  l = l.chomp
  if l.start_with?('case ')
    block = { name: l[5..], lines: [] }
  elsif l == 'end'
    cases += 1
    faults = []
    begin
      got = Marshal.load([block[:bytes]].pack('H*'))
      desc = block[:lines]
      exp = if desc.first.start_with?('json ')
              JSON.parse(File.read(desc.first[5..]))
            else
              Expected.new(desc).value
            end
      same(exp, got, {}, '', faults)
    rescue StandardError => e
      faults << "#{e.class}: #{e.message}"
    end
    unless faults.empty?
      failures += 1
      puts "#{block[:name]}: #{faults.first(3).join('; ')}"
    end
  elsif l.start_with?('bytes ')
    block[:bytes] = l[6..]
  else
    block[:lines] << l
  end
end
puts "#{cases} cases loaded, #{failures} failed"
exit [failures, 100].min
