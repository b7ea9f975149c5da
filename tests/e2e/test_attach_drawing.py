"""XATTACH attaches a drawing file as a reference: the saved drawing holds a
block that names the file and none of its objects, and a reference to it
where the user placed it; XREFTYPE 1 makes it an overlay. A loaded add-on
module hears the attachment begin with the file's name and end; a file that
is no drawing is refused, adds nothing, and the module hears it begin only."""

import ezdxf

from test_addon_entities import run_script


def test_a_drawing_file_attached_is_saved_as_a_reference_and_modules_hear_of_it(orlix):
    site = orlix.work / "site.dxf"
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (40, 0))
    doc.saveas(str(site))
    fence = orlix.work / "fence.dxf"
    ezdxf.new("R2010").saveas(str(fence))
    broken = orlix.work / "broken.dxf"
    broken.write_text("this is no drawing\n")
    saved = orlix.work / "plan.dxf"
    out = run_script(orlix, [
        "FILEDIA 0",
        "_XATTACH", str(site), "10,20 2 0",
        "XREFTYPE 1",
        "_XATTACH", str(fence), "0,0 1 0",
        "_XATTACH", str(broken),
        '(prin1 (list "ATTACHES" (zebent-attaches)))',
        "_SAVEAS %s" % saved,
    ])
    heard = '("ATTACHES" (15 "%s" 16 "" 15 "%s" 16 "" 15 "%s"))' % (site, fence, broken)
    assert heard in out, out[-3000:]

    doc = ezdxf.readfile(str(saved))
    site_block, fence_block = doc.blocks.get("site"), doc.blocks.get("fence")
    assert site_block is not None and site_block.block.dxf.xref_path == str(site)
    assert site_block.block.is_xref and not site_block.block.is_xref_overlay
    assert fence_block.block.is_xref_overlay and fence_block.block.dxf.xref_path == str(fence)
    assert len(site_block) == 0 and len(fence_block) == 0
    assert doc.blocks.get("broken") is None
    inserts = {e.dxf.name: e for e in doc.modelspace().query("INSERT")}
    assert sorted(inserts) == ["fence", "site"]
    assert tuple(inserts["site"].dxf.insert)[:2] == (10, 20) and inserts["site"].dxf.xscale == 2
    assert not doc.modelspace().query("LINE")
    auditor = doc.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]
