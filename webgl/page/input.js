/* Topolumina WebGL viewer: camera input, picking and the information box. */
var cpx=-0,cpy=8,cpz=-9,crx=-30,cry=0,lmd=false,rmd=false,pmx,pmy;
var M={selectedType:-1,selectedElement:-1,selectedMode:1,touches:[],touchmode:-1,framesDrawn:0,loaded:false};
function clampHeight(){if(cpy<0.1)cpy=0.1;}
function mousewheel(ev){ev=ev||window.event;if(ev.wheelDelta!==undefined&&ev.wheelDelta!==0)cpy+=0.0025*ev.wheelDelta;else if(ev.detail)cpy-=0.1*ev.detail;
 clampHeight();requestRedrawScene();if(ev.preventDefault)ev.preventDefault();return false;}
function moveCamera(dx,dy){var t=-cry*Math.PI/180;cpx-=0.1*(dx*Math.cos(t)-dy*Math.sin(t));cpz+=0.1*(dx*Math.sin(t)+dy*Math.cos(t));}
function turnCamera(dx,dy){cry-=0.25*dx;crx-=0.2*dy;if(crx<-89)crx=-89;if(crx>89)crx=89;}
function pick(x,y){if(!M.loaded)return;var cv=document.getElementById("webglcanvas");drawScene_2();
 var px=Math.floor(x*512/cv.width),py=Math.floor(512-y*512/cv.height),pix=new Uint8Array(4);
 gl.readPixels(px,py,1,1,gl.RGBA,gl.UNSIGNED_BYTE,pix);var r=pix[0],g=pix[1],bl=pix[2];
 if(r==255){for(var i=-2;i<=2;i++){for(var j=-2;j<=2;j++){var q=new Uint8Array(4);gl.readPixels(px+i,py+j,1,1,gl.RGBA,gl.UNSIGNED_BYTE,q);if(q[0]!=255){r=q[0];g=q[1];bl=q[2];}}}}
 gl.bindFramebuffer(gl.FRAMEBUFFER,null);selectElement(r,g*256+bl);requestRedrawScene();}
function mousedown(ev){ev=ev||window.event;pmx=ev.clientX;pmy=ev.clientY;
 if(ev.button==2){rmd=true;}else{lmd=true;pick(ev.clientX,ev.clientY);}return false;}
function mouseup(ev){lmd=false;rmd=false;return false;}
function mousemove(ev){ev=ev||window.event;var dx=ev.clientX-pmx,dy=ev.clientY-pmy;pmx=ev.clientX;pmy=ev.clientY;
 if(lmd)moveCamera(dx,dy);else if(rmd)turnCamera(dx,dy);requestRedrawScene();return false;}
function touchIndex(id){for(var k=0;k<M.touches.length;k++){if(M.touches[k].identifier==id)return k;}return -1;}
function setTouchMode(){var n=M.touches.length;M.touchmode=n==0?-1:(n==1?0:(n==2?1:2));}
function touchstart(ev){ev.preventDefault();var t=ev.changedTouches;
 for(var k=0;k<t.length;k++){M.touches.push({identifier:t[k].identifier,pageX:t[k].pageX,pageY:t[k].pageY});}setTouchMode();}
function touchmove(ev){ev.preventDefault();var t=ev.changedTouches;
 for(var k=0;k<t.length;k++){var idx=touchIndex(t[k].identifier);if(idx<0)continue;
  var dx=t[k].pageX-M.touches[idx].pageX,dy=t[k].pageY-M.touches[idx].pageY;M.touches[idx].pageX=t[k].pageX;M.touches[idx].pageY=t[k].pageY;
  if(idx!=0)continue;
  if(M.touchmode==0)moveCamera(dx,dy);else if(M.touchmode==1)turnCamera(dx,dy);else if(M.touchmode==2){cpy-=0.05*dy;clampHeight();}}
 requestRedrawScene();}
function touchend(ev){ev.preventDefault();var t=ev.changedTouches;
 if(M.touches.length==1&&t.length==1&&touchIndex(t[0].identifier)==0)pick(t[0].pageX,t[0].pageY);
 for(var k=0;k<t.length;k++){var idx=touchIndex(t[k].identifier);if(idx>=0)M.touches.splice(idx,1);}setTouchMode();}
function webGLResize(){var w=window.innerWidth,h=window.innerHeight;resizeCanvas(w,h);
 var ins=document.getElementById("instructions");ins.style.top="10px";ins.style.right="10px";}
function cell(row,tag,text,cls,html){var c=document.createElement(tag);if(cls)c.className=cls;if(html)c.innerHTML=text;else c.textContent=text;row.appendChild(c);return c;}
function row(table,head,v4,v6){var r=document.createElement("tr");cell(r,"th",head);cell(r,"td",v4===undefined?"":v4);if(v6!==null)cell(r,"td",v6===undefined?"":v6);table.appendChild(r);}
function dataTable(o){var t=document.createElement("table");for(var k=0;o.dn&&k<o.dn.length;k++){var r=document.createElement("tr");
 /* names and values arrive as HTML strings: quotes, ampersands and angle brackets are entities, line breaks <br /> */
 cell(r,"th",o.dn[k],null,true);cell(r,"td",o.dv[k],null,true);t.appendChild(r);}return t;}
function infoButton(box,caption){var d=document.createElement("div");d.id="infomodediv";var b=document.createElement("button");b.textContent=caption;b.onclick=switchInfoMode;d.appendChild(b);box.appendChild(d);}
function selectElement(type,index){var box=document.getElementById("infodiv");
 var o=type==1?a[index]:(type==2?b[index]:undefined);
 if(!o){M.selectedType=-1;M.selectedElement=-1;box.style.display="none";box.innerHTML="";return;}
 M.selectedType=type;M.selectedElement=index;box.innerHTML="";box.style.display="block";
 var h=document.createElement("h1");box.appendChild(h);
 if(M.selectedMode==0){h.textContent=type==1?o.n:"Connector";box.appendChild(dataTable(o));infoButton(box,"IP Info");return;}
 if(type==1){h.textContent=o.n;
  if(o.l3t==2){var t=document.createElement("table"),r=document.createElement("tr");cell(r,"td","","nb");cell(r,"th","IPv4");cell(r,"th","IPv6");t.appendChild(r);
   row(t,"MGT IP:",o.ip4[0],"");row(t,"Lo IP:",o.ip4[1],"");for(var k=2;k<o.ip4.length;k++)row(t,o.ifn[k],o.ip4[k],o.ip6[k]);box.appendChild(t);}
  else if(o.l3t==1){var t=document.createElement("table");row(t,"Network IPv4:",o.ip4[0],null);row(t,"Network IPv6:",o.ip6[0],null);box.appendChild(t);}
  else{var p=document.createElement("p");p.textContent="No IP data";box.appendChild(p);}}
 else{if(o.l3t==1){h.textContent=o.ifn;var t=document.createElement("table");row(t,"IPv4:",o.ip4,null);row(t,"IPv6:",o.ip6,null);box.appendChild(t);}
  else h.textContent="Not a L3 Interface.";}
 infoButton(box,"Data");}
function switchInfoMode(){M.selectedMode=M.selectedMode==0?1:0;selectElement(M.selectedType,M.selectedElement);}
function webGLStart(){var cv=document.getElementById("webglcanvas");webGLResize();
 if(!window.WebGLRenderingContext||!initGL(cv)){var ins=document.getElementById("instructions");
  ins.innerHTML='<h1 id="error">Error</h1>This browser does not have webGL enabled. <br />Please check the documentation of the web browser to enable it.';return;}
 cv.addEventListener("DOMMouseScroll",mousewheel,false);cv.addEventListener("mousewheel",mousewheel,false);
 cv.onmousedown=mousedown;cv.onmouseup=mouseup;cv.onmouseout=mouseup;cv.onmousemove=mousemove;
 cv.addEventListener("touchstart",touchstart,false);cv.addEventListener("touchmove",touchmove,false);
 cv.addEventListener("touchend",touchend,false);cv.addEventListener("touchcancel",touchend,false);cv.addEventListener("touchleave",touchend,false);
 cv.oncontextmenu=function(){return false;};window.requestAnimationFrame(drawScene);}
function finishLoading(){var mc=document.getElementById("msgcanvas");if(mc)mc.parentNode.removeChild(mc);M.loaded=true;requestRedrawScene();}
